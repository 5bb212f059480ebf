/*
 * Builds the one overlay object on the first Get call.
 */
#include "Platform/steam/SystemHUD.h"

SystemHUD& SystemHUD::Get()
{
    static SystemHUD sHUD;
    return sHUD;
}
