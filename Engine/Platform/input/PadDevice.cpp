/*
 * Reads one game controller through SDL and presents it as a PadState in the layout of its kind.
 * Start must succeed first; Open then takes the first pad of a known kind and remembers its GUID.
 * After that Poll refreshes SDL's values and GetState translates them. When Poll reports the pad
 * lost, Acquire looks for a pad with the remembered GUID, while a new Open forgets it and takes
 * any known pad.
 */
#include "Platform/input/PadDevice.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>

namespace {

// A trigger pulled this far counts as its button pressed (30 of 255).
constexpr int kTriggerPressed = 30 * 32767 / 255;

// The buttons of each kind's layout: SDL's button, or a trigger, at an index.
struct ButtonSlot {
    // Position in PadState::mButtons, not an SDL number.
    int mIndex;
    int mSdlButton; // -1: the trigger of mTrigger
    int mTrigger;
};

// mTrigger is only a filler in rows that name an SDL button. The triggers sit at 64 and 65, apart
// from the ten buttons.
constexpr ButtonSlot kXboxButtons[] = {
    {0, SDL_CONTROLLER_BUTTON_A, 0},
    {1, SDL_CONTROLLER_BUTTON_B, 0},
    {2, SDL_CONTROLLER_BUTTON_X, 0},
    {3, SDL_CONTROLLER_BUTTON_Y, 0},
    {4, SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 0},
    {5, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 0},
    {6, SDL_CONTROLLER_BUTTON_BACK, 0},
    {7, SDL_CONTROLLER_BUTTON_START, 0},
    {8, SDL_CONTROLLER_BUTTON_LEFTSTICK, 0},
    {9, SDL_CONTROLLER_BUTTON_RIGHTSTICK, 0},
    {64, -1, SDL_CONTROLLER_AXIS_TRIGGERLEFT},
    {65, -1, SDL_CONTROLLER_AXIS_TRIGGERRIGHT},
};

// Here the triggers take the ordinary indices 6 and 7, which moves back, start and the stick
// buttons up by two compared with the table above.
constexpr ButtonSlot kLogitechButtons[] = {
    {0, SDL_CONTROLLER_BUTTON_X, 0},
    {1, SDL_CONTROLLER_BUTTON_A, 0},
    {2, SDL_CONTROLLER_BUTTON_B, 0},
    {3, SDL_CONTROLLER_BUTTON_Y, 0},
    {4, SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 0},
    {5, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 0},
    {6, -1, SDL_CONTROLLER_AXIS_TRIGGERLEFT},
    {7, -1, SDL_CONTROLLER_AXIS_TRIGGERRIGHT},
    {8, SDL_CONTROLLER_BUTTON_BACK, 0},
    {9, SDL_CONTROLLER_BUTTON_START, 0},
    {10, SDL_CONTROLLER_BUTTON_LEFTSTICK, 0},
    {11, SDL_CONTROLLER_BUTTON_RIGHTSTICK, 0},
};

int32_t StickAxis(int16_t value)
{
    // Widened before the addition, since the sum does not fit in 16 signed bits.
    return int32_t(value) + PadState::kAxisCentre;
}

// Hundredths of a degree clockwise from up; centred when no direction or
// when opposite directions cancel.
uint32_t Pov(const PadReading& reading)
{
    // Each difference is -1, 0 or 1, and opposite directions held together give 0, so the table
    // index stays in range.
    const int right = int(reading.mButtons[SDL_CONTROLLER_BUTTON_DPAD_RIGHT]) -
                      int(reading.mButtons[SDL_CONTROLLER_BUTTON_DPAD_LEFT]);
    const int down =
        int(reading.mButtons[SDL_CONTROLLER_BUTTON_DPAD_DOWN]) - int(reading.mButtons[SDL_CONTROLLER_BUTTON_DPAD_UP]);
    // Indexed by down + 1, then right + 1.
    constexpr uint32_t kAngles[3][3] = {
        {31500, 0, 4500},
        {27000, PadState::kPovCentred, 9000},
        {22500, 18000, 13500},
    };
    // Up and right gives down = -1 and right = 1, so row 0, column 2: 4500, or 45 degrees.
    return kAngles[down + 1][right + 1];
}

// Tries the word at each position of the text. A null text matches nothing.
bool ContainsIgnoringCase(const char* text, const char* word)
{
    if (!text)
        return false;
    const size_t length = std::strlen(word);
    for (const char* at = text; *at; ++at) {
        size_t i = 0;
        // The check of at[i] stops at the end of the text. The casts are needed because tolower is
        // undefined for negative char values.
        while (i < length && at[i] &&
               std::tolower(static_cast<unsigned char>(at[i])) == std::tolower(static_cast<unsigned char>(word[i])))
            ++i;
        if (i == length)
            return true;
    }
    return false;
}

} // namespace

PadDevice::~PadDevice()
{
    Stop();
}

bool PadDevice::Start()
{
    // SDL counts subsystem starts, so a repeated call must not add one that Stop, which quits
    // once, would leave behind.
    if (mbStarted)
        return true;
    mbStarted = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    return mbStarted;
}

void PadDevice::Stop()
{
    // The controller has to be closed while the subsystem still runs. Forgetting the GUID
    // afterwards makes Acquire refuse until Open succeeds again.
    CloseDevice();
    mKind = PadKind::eNone;
    mbHasGuid = false;
    if (mbStarted)
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    mbStarted = false;
}

// The name is tested before SDL's type, so a pad whose name matches gets its own layout even if
// SDL reports one of the types below.
PadKind PadDevice::KindOf(int sdlType, const char* name)
{
    if (ContainsIgnoringCase(name, "Logitech"))
        return PadKind::eLogitech;
    if (sdlType == SDL_CONTROLLER_TYPE_XBOX360 || sdlType == SDL_CONTROLLER_TYPE_XBOXONE)
        return PadKind::eXbox;
    return PadKind::eNone;
}

void PadDevice::Translate(PadKind kind, const PadReading& reading, PadState& out)
{
    // Resets everything first, so buttons and axes that a layout does not use keep their defaults,
    // as does the whole state for eNone.
    out = PadState();
    if (kind == PadKind::eNone)
        return;
    const bool logitech = kind == PadKind::eLogitech;
    const ButtonSlot* first = logitech ? std::begin(kLogitechButtons) : std::begin(kXboxButtons);
    const ButtonSlot* last = logitech ? std::end(kLogitechButtons) : std::end(kXboxButtons);
    for (const ButtonSlot* slot = first; slot != last; ++slot) {
        // The threshold works out as 30 * 32767 / 255 = 3854, so a trigger counts as pressed from
        // 3855.
        const bool down = slot->mSdlButton >= 0 ? reading.mButtons[slot->mSdlButton]
                                                : reading.mAxes[slot->mTrigger] > kTriggerPressed;
        out.mButtons[slot->mIndex] = down ? PadState::kPressed : 0;
    }
    out.lX = StickAxis(reading.mAxes[SDL_CONTROLLER_AXIS_LEFTX]);
    out.lY = StickAxis(reading.mAxes[SDL_CONTROLLER_AXIS_LEFTY]);
    if (logitech) {
        out.lZ = StickAxis(reading.mAxes[SDL_CONTROLLER_AXIS_RIGHTX]);
        out.lRz = StickAxis(reading.mAxes[SDL_CONTROLLER_AXIS_RIGHTY]);
    } else {
        out.lRx = StickAxis(reading.mAxes[SDL_CONTROLLER_AXIS_RIGHTX]);
        out.lRy = StickAxis(reading.mAxes[SDL_CONTROLLER_AXIS_RIGHTY]);
        // Both triggers share one axis: the left one raises it, the right one lowers it, and equal
        // pulls cancel out. The int casts keep the difference from being cut to 16 bits.
        const int pulled =
            int(reading.mAxes[SDL_CONTROLLER_AXIS_TRIGGERLEFT]) - int(reading.mAxes[SDL_CONTROLLER_AXIS_TRIGGERRIGHT]);
        out.lZ = std::clamp(PadState::kAxisCentre + pulled, 0, 65535);
    }
    out.mPov = Pov(reading);
}

// Changes no member until the controller is open, so a refused device leaves the state as it was.
// The caller must have closed the previous controller, as mpController is overwritten.
bool PadDevice::OpenDevice(int deviceIndex)
{
    if (!SDL_IsGameController(deviceIndex))
        return false;
    // The controller's name may be a mapping's; the device's own says the maker.
    const char* name = SDL_JoystickNameForIndex(deviceIndex);
    if (!ContainsIgnoringCase(name, "Logitech"))
        name = SDL_GameControllerNameForIndex(deviceIndex);
    const PadKind kind = KindOf(SDL_GameControllerTypeForIndex(deviceIndex), name);
    if (kind == PadKind::eNone)
        return false;
    const SDL_JoystickGUID guid = SDL_JoystickGetDeviceGUID(deviceIndex);
    // Once a pad has been seen, only that pad is taken back.
    if (mbHasGuid && std::memcmp(guid.data, mGuid, sizeof(mGuid)) != 0)
        return false;
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (!controller)
        return false;
    mpController = controller;
    mKind = kind;
    mName = name ? name : "";
    std::memcpy(mGuid, guid.data, sizeof(mGuid));
    mbHasGuid = true;
    return true;
}

// Leaves mKind and the GUID alone, so that Acquire can still look for the same pad. Calling it
// twice does no harm.
void PadDevice::CloseDevice()
{
    if (mpController)
        SDL_GameControllerClose(static_cast<SDL_GameController*>(mpController));
    mpController = nullptr;
}

PadKind PadDevice::Open()
{
    if (!mbStarted)
        return PadKind::eNone;
    CloseDevice();
    // Cleared before the loop, as OpenDevice would otherwise turn away every pad but the
    // remembered one.
    mbHasGuid = false;
    mKind = PadKind::eNone;
    SDL_GameControllerUpdate();
    const int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i)
        if (OpenDevice(i)) {
            // What the pad holds now, not what it held before it was open.
            SDL_GameControllerUpdate();
            return mKind;
        }
    return PadKind::eNone;
}

PadSource::PollResult PadDevice::Poll()
{
    if (!mbStarted)
        return eNotInitialized;
    if (!mpController)
        return eNotAcquired;
    // The values of virtual and event-less pads arrive here.
    SDL_GameControllerUpdate();
    // A lost pad is only reported; its handle stays open until Acquire, Open or Stop closes it.
    return SDL_GameControllerGetAttached(static_cast<SDL_GameController*>(mpController)) ? eOk : eInputLost;
}

PadSource::PollResult PadDevice::Acquire()
{
    // The GUID exists only after a successful Open, so Acquire cannot pick the first pad by
    // itself.
    if (!mbStarted || !mbHasGuid)
        return eNotInitialized;
    if (mpController && SDL_GameControllerGetAttached(static_cast<SDL_GameController*>(mpController)))
        return eOk;
    // The handle of the detached pad goes first. OpenDevice then passes over devices with another
    // GUID.
    CloseDevice();
    const int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i)
        if (OpenDevice(i)) {
            SDL_GameControllerUpdate();
            return eOk;
        }
    return eInputLost;
}

bool PadDevice::GetState(PadState& out)
{
    // Returns the values of SDL's last update and does not ask for a new one, so Poll comes first
    // in each frame.
    auto* controller = static_cast<SDL_GameController*>(mpController);
    if (!controller || !SDL_GameControllerGetAttached(controller))
        return false;
    PadReading reading;
    // The bounds 6 and 32 hold the indices down even if SDL's enumerations grow.
    for (int axis = 0; axis < SDL_CONTROLLER_AXIS_MAX && axis < 6; ++axis)
        reading.mAxes[axis] = SDL_GameControllerGetAxis(controller, SDL_GameControllerAxis(axis));
    for (int button = 0; button < SDL_CONTROLLER_BUTTON_MAX && button < 32; ++button)
        reading.mButtons[button] = SDL_GameControllerGetButton(controller, SDL_GameControllerButton(button)) != 0;
    Translate(mKind, reading, out);
    return true;
}
