#pragma once

#include <cstdint>
#include <string>

// One pad's state in the layout the engine's pad code reads: six axes in
// 0..65535 (centre 32768, y growing downward), the hat in hundredths of a
// degree clockwise from up, and one byte per button, 0x80 while pressed.
struct PadState {
    static constexpr uint32_t kPovCentred = 0xFFFFFFFFu;
    static constexpr int kButtonCount = 128;
    static constexpr uint8_t kPressed = 0x80;
    static constexpr int32_t kAxisCentre = 32768;

    int32_t lX = kAxisCentre;
    int32_t lY = kAxisCentre;
    // The Xbox kind's two triggers on one axis (left toward 65535, right
    // toward 0); the Logitech kind's right stick x.
    int32_t lZ = kAxisCentre;
    int32_t lRx = kAxisCentre;
    int32_t lRy = kAxisCentre;
    // The Logitech kind's right stick y.
    int32_t lRz = kAxisCentre;
    uint32_t mPov = kPovCentred;
    uint8_t mButtons[kButtonCount] = {};
};

// The two kinds of pad the engine knows; others are not opened.
enum class PadKind { eNone, eXbox, eLogitech };

// The pad as the engine polls it. Tests may put their own in place.
class PadSource {
public:
    enum PollResult { eOk, eInputLost, eNotAcquired, eNotInitialized, eFailed };

    virtual ~PadSource() = default;
    // Opens the first attached pad of a known kind; eNone when there is none.
    virtual PadKind Open() = 0;
    // Brings the state up to date: eInputLost once the pad is gone.
    virtual PollResult Poll() = 0;
    // One attempt to get the pad back, never waiting: eOk once it is.
    virtual PollResult Acquire() = 0;
    // False while the pad is not there.
    virtual bool GetState(PadState& out) = 0;
};

// Values of one SDL game controller, in SDL's own terms.
struct PadReading {
    // SDL's six controller axes in their order (sticks -32768..32767,
    // triggers 0..32767).
    int16_t mAxes[6] = {};
    // SDL's controller buttons in their order, down or not.
    bool mButtons[32] = {};
};

// The pad over SDL2's game controller API: the first controller that is of
// an Xbox type or whose name says "Logitech", its buttons and axes put into
// the layout of `PadState` for its kind. A pad that is unplugged is looked
// for again (by its GUID) at each acquire, one look each, so a pad that stays
// away costs a frame nothing. Main thread only.
class PadDevice : public PadSource {
public:
    ~PadDevice() override;

    // SDL's game controller subsystem; false (no pad ever) without it.
    bool Start();
    // Closes the pad and lets go of the subsystem.
    void Stop();

    PadKind Open() override;
    PollResult Poll() override;
    PollResult Acquire() override;
    bool GetState(PadState& out) override;

    PadKind GetKind() const { return mKind; }
    const std::string& GetName() const { return mName; }

    // The kind of a controller from SDL's type (SDL_GameControllerType) and
    // its name: an Xbox type, else "Logitech" in the name (any case).
    static PadKind KindOf(int sdlType, const char* name);
    // The reading in the layout of `kind`: buttons at the kind's indices
    // (the Xbox kind's triggers also as buttons 64 and 65), sticks, the
    // triggers on lZ (Xbox) or the right stick on lZ and lRz (Logitech), the
    // D-pad as the hat.
    static void Translate(PadKind kind, const PadReading& reading, PadState& out);

private:
    bool OpenDevice(int deviceIndex);
    void CloseDevice();

    bool mbStarted = false;
    void* mpController = nullptr;
    PadKind mKind = PadKind::eNone;
    std::string mName;
    // The pad's GUID, to know it again when it comes back.
    uint8_t mGuid[16] = {};
    bool mbHasGuid = false;
};
