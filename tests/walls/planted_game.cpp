// A planted fault: the game calling the shell, through a declaration written
// by hand since the game's include root holds no shell header.
void LoadBestScores();

void PlantedGameLoadsScores()
{
    LoadBestScores();
}
