#pragma once

// The engine's doorway to the operating system: one process-wide object whose
// base class gives every operation a neutral default, so a platform overrides
// only what it supports. The constructor makes the object the singleton and
// the destructor clears it; tests install a fake by constructing one.
// Main thread only.
class Platform {
public:
    Platform();
    virtual ~Platform();
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    // The engine entered its first busy period (true) or left its last (false).
    virtual void SetBusy(bool /*busy*/) {}
    // Asks the engine for a restart after the current run.
    virtual void RequestRestart() {}
    // While true the frame clock gives every frame a delta of 0.
    virtual bool IsPaused() { return false; }

    // Null before CreateInstance and after DestroyInstance.
    static Platform* GetInstance() { return spInstance; }
    // Creates the platform object unless one exists.
    static void CreateInstance();
    static void DestroyInstance();

private:
    static inline Platform* spInstance = nullptr;
};
