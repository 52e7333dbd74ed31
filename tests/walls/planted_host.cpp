// A planted fault: a host file that declares a function of the layer by hand
// instead of through platform/host.h. It compiles and would link; the
// link_walls check must refuse it.
#include "platform/host.h"

int Kob_DrawSprite(int16_t target, int16_t sheet, int id, int x, int y, int rop);

int PlantedHostDraws()
{
    return Kob_DrawSprite(0, 1, 400, 0, 0, 1);
}
