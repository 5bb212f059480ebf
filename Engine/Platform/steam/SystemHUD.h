#pragma once

// The system overlay: this platform has none, so it never activates and
// takes no background.
class SystemHUD {
public:
    virtual ~SystemHUD() = default;

    bool Activate() { return false; }
    bool CanActivate() { return false; }
    void SetBackgroundTexture(const void* /*textureHandle*/) {}

    // The process's one overlay object.
    static SystemHUD& Get();
};
