#include "Platform/input/VirtualPad.h"

#include <SDL.h>

#include <string>

namespace {

// USB ids SDL knows the type of: Microsoft's Xbox 360 pad, Logitech's Dual
// Action (which SDL gives no Xbox type).
constexpr Uint16 kMicrosoft = 0x045E;
constexpr Uint16 kXbox360 = 0x028E;
constexpr Uint16 kLogitech = 0x046D;
constexpr Uint16 kDualAction = 0xC216;

// Controller button i on joystick button i and axis i on axis i, so the
// values set here are the controller's whatever mapping SDL's database
// would pick for the pad's USB ids.
void MapOneToOne(int deviceIndex, const char* name)
{
    char guid[33] = {};
    SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(deviceIndex), guid, sizeof(guid));
    std::string mapping = std::string(guid) + "," + name;
    for (int button = 0; button < SDL_CONTROLLER_BUTTON_MAX; ++button)
        mapping += std::string(",") + SDL_GameControllerGetStringForButton(SDL_GameControllerButton(button)) + ":b" +
                   std::to_string(button);
    for (int axis = 0; axis < SDL_CONTROLLER_AXIS_MAX; ++axis)
        mapping += std::string(",") + SDL_GameControllerGetStringForAxis(SDL_GameControllerAxis(axis)) + ":a" +
                   std::to_string(axis);
    // SDL appends fields of its own after the last comma.
    mapping += ",";
    SDL_GameControllerAddMapping(mapping.c_str());
}

} // namespace

VirtualPad::~VirtualPad()
{
    Unplug();
}

bool VirtualPad::Plug(PadKind kind)
{
    Unplug();
    if (kind == PadKind::eNone)
        return false;
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1u;
    desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1u;
    const bool xbox = kind == PadKind::eXbox;
    desc.vendor_id = xbox ? kMicrosoft : kLogitech;
    desc.product_id = xbox ? kXbox360 : kDualAction;
    desc.name = xbox ? "Virtual Xbox 360 Controller" : "Logitech Virtual Dual Action";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index < 0)
        return false;
    MapOneToOne(index, desc.name);
    SDL_Joystick* joystick = SDL_JoystickOpen(index);
    if (!joystick) {
        SDL_JoystickDetachVirtual(index);
        return false;
    }
    mpJoystick = joystick;
    mInstanceId = SDL_JoystickInstanceID(joystick);
    return true;
}

void VirtualPad::Unplug()
{
    if (!mpJoystick)
        return;
    SDL_JoystickClose(static_cast<SDL_Joystick*>(mpJoystick));
    mpJoystick = nullptr;
    const int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i)
        if (SDL_JoystickGetDeviceInstanceID(i) == mInstanceId) {
            SDL_JoystickDetachVirtual(i);
            break;
        }
    mInstanceId = -1;
}

bool VirtualPad::SetButton(int sdlButton, bool down)
{
    if (!mpJoystick || sdlButton < 0 || sdlButton >= SDL_CONTROLLER_BUTTON_MAX)
        return false;
    return SDL_JoystickSetVirtualButton(static_cast<SDL_Joystick*>(mpJoystick), sdlButton,
                                        down ? SDL_PRESSED : SDL_RELEASED) == 0;
}

bool VirtualPad::SetAxis(int sdlAxis, int value)
{
    if (!mpJoystick || sdlAxis < 0 || sdlAxis >= SDL_CONTROLLER_AXIS_MAX)
        return false;
    // A trigger's joystick axis runs over the whole range, at rest at its
    // lowest.
    if (sdlAxis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || sdlAxis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT)
        value = value * 2 - 32768;
    const int clamped = value < -32768 ? -32768 : value > 32767 ? 32767 : value;
    return SDL_JoystickSetVirtualAxis(static_cast<SDL_Joystick*>(mpJoystick), sdlAxis, Sint16(clamped)) == 0;
}

int VirtualPad::ButtonFromName(const char* name)
{
    return name ? int(SDL_GameControllerGetButtonFromString(name)) : -1;
}

int VirtualPad::AxisFromName(const char* name)
{
    return name ? int(SDL_GameControllerGetAxisFromString(name)) : -1;
}
