#pragma once

// The window the game draws into. At most one exists; its constructor makes
// it the game-window singleton and its destructor clears that. Main thread only.
class GameWindow {
public:
    GameWindow();
    virtual ~GameWindow();
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    // The system window; null while there is none.
    virtual void* GetHWND() { return nullptr; }
    // Whether the system window is shown on the screen.
    virtual bool IsWindowVisible() { return false; }

    static GameWindow* GetInstance() { return spInstance; }

private:
    static inline GameWindow* spInstance = nullptr;
};
