// A planted fault: the layer calling the game, which it may not (its one call
// up is the shell's start and exit, in platform/application.h).
void NewGame();

void PlantedLayerStartsGame()
{
    NewGame();
}
