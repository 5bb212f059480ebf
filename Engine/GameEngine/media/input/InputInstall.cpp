// The input mappers' queue and dispatch, the cursors and the platform mapper
// behind the shell's InputSeam, and the raw mouse and the pad over SDL.
#include "media/input/InputInstall.h"

#include "core/seams/LibraryInstall.h"
#include "media/input/Cursor.h"
#include "media/input/DirectInput.h"
#include "media/input/InputMapper.h"
#include "media/input/PlatformInputMapper.h"
#include "media/input/RawInput.h"
#include "meta/ContainerDescriptions.h"
#include "meta/GetMetaClassDescription.h"
#include "render/textures/Z6Texture.h"
#include "resource/Handle.h"
#include "scene/modules/AgentModuleEntry.h"
#include "shell/seams/InputSeam.h"

namespace {

// Nearly every method forwards to a static function of the input classes, so the mappers, cursors
// and devices keep their own state. The two devices are the only state held here, and StopDevices
// ends them. Methods that take a cursor index look the cursor up on each call and answer a missing
// one with a neutral value, so callers need not test the index first.
class InputSystem : public InputSeam {
public:
    void DispatchEvents() override { InputMapper::DispatchEvents(); }
    void QueueRawEvent(int code, int event, float x, float y, Agent* agent, int device, void* filter) override
    {
        // The seam carries the filter as void*, so nothing checks its type: it must come from an
        // InputMapper pointer, or null for an event that is not limited to one mapper.
        InputMapper::QueueRawEvent(code, event, x, y, agent, device, static_cast<InputMapper*>(filter));
    }
    void SetInputEnabled(bool enabled) override { InputMapper::SetInputEnabled(enabled); }
    void DeactivateAll() override { InputMapper::DeactivateAll(); }
    void InputMapperReleaseAllScriptReferences() override { InputMapper::ReleaseAllScriptReferences(); }
    void PlatformInputMapperInitialize() override { PlatformInputMapper::Initialize(); }

    void DirectInputInitialize() override
    {
        // The device is started before its address is handed over, so DirectInput receives a
        // running one. It gets a pointer to a member, which therefore has to stay in place until
        // DirectInput::Shutdown.
        mPad.Start();
        DirectInput::Initialize(&mPad);
    }
    bool DirectInputIsJoystickEnabled() override { return DirectInput::IsJoystickEnabled(); }
    void RawInputInitialize() override
    {
        mMouse.Start();
        RawInput::Initialize(&mMouse);
    }
    void RawInputHandleInput(const void* event) override
    {
        RawMouseInput input;
        // Translate decides whether the event concerns the mouse source. On false the event is
        // dropped and the record is not used.
        if (RawMouseSource::Translate(event, input))
            RawInput::HandleInput(input);
    }
    void RawInputGetCursorPosition(float& x, float& y) override { RawInput::GetCursorPosition(x, y); }
    void RawInputSetCursorPosition(float x, float y) override { RawInput::SetCursorPosition(x, y); }
    int RawInputGetMouseCount() override { return RawInput::GetMouseCount(); }
    int RawInputGetMouseButtons(int index) override { return RawInput::GetMouseCursorIndex(index); }
    void RawInputGetMousePosition(int index, float& x, float& y) override { RawInput::GetMousePosition(index, x, y); }
    void RawInputSetMousePosition(int index, float x, float y) override { RawInput::SetMousePosition(index, x, y); }
    // Not part of the seam; the uninstall step in InstallInput calls it. Each user is shut down
    // before its device stops, the reverse of the start order, so neither is left working with a
    // stopped device.
    void StopDevices()
    {
        DirectInput::Shutdown();
        mPad.Stop();
        RawInput::Shutdown();
        mMouse.Stop();
    }

    void CursorEnsurePrimaryCursor() override { Cursor::EnsurePrimaryCursor(); }
    void CursorReleaseAll() override { Cursor::ReleaseAll(); }
    void CursorDeleteAll() override { Cursor::DeleteAll(); }
    void CursorGetCursorPosition(int index, float& x, float& y) override { Cursor::GetCursorPosition(index, x, y); }
    bool CursorGetCursor(int index) override { return Cursor::GetCursor(index) != nullptr; }
    void CursorGetDevicePosition(int index, int& x, int& y) override { Cursor::GetCursorDevicePosition(index, x, y); }
    bool CursorIsMultipleEnabled() override { return Cursor::IsMultipleEnabled(); }

    int CursorGetCursorCount() override { return Cursor::GetCursorCount(); }
    bool CursorIsHidden(int index) override
    {
        const Cursor* cursor = Cursor::GetCursor(index);
        // A missing cursor counts as hidden, so code that asks only this skips it without a
        // separate existence test.
        return !cursor || !cursor->IsVisible();
    }
    float CursorGetSize(int index) override
    {
        const Cursor* cursor = Cursor::GetCursor(index);
        return cursor ? cursor->GetSize() : 0.0f;
    }
    void CursorGetOffset(int index, float& x, float& y) override
    {
        // Both outputs are set first, so a missing cursor yields (0, 0) and not the caller's old
        // values.
        x = 0.0f;
        y = 0.0f;
        if (const Cursor* cursor = Cursor::GetCursor(index))
            cursor->GetOffset(x, y);
    }
    Color CursorGetColor(int index) override
    {
        const Cursor* cursor = Cursor::GetCursor(index);
        // Opaque white is the fallback, which leaves a texture unchanged when colours are
        // multiplied.
        return cursor ? cursor->GetColor() : Color(1.0f, 1.0f, 1.0f, 1.0f);
    }
    bool CursorGetTexture(int index, HandleBase& out) override
    {
        const Cursor* cursor = Cursor::GetCursor(index);
        // A cursor can exist while its texture handle refers to no object. Both cases return false
        // and leave `out` as the caller had it.
        if (!cursor || !cursor->GetTexture().GetHandleObjectInfo())
            return false;
        out = cursor->GetTexture();
        return true;
    }
    // The primary cursor is fixed at index 0; the other Cursor methods accept this value as their
    // index.
    int CursorGetPrimaryCursor() override { return 0; }
    Agent* CursorGetRolloverAgent(int index) override
    {
        const Cursor* cursor = Cursor::GetCursor(index);
        return cursor ? cursor->GetRolloverAgent() : nullptr;
    }
    void CursorRollOnAgent(int index, Agent* agent) override
    {
        if (Cursor* cursor = Cursor::GetCursor(index))
            cursor->RollOnAgent(agent);
    }
    void CursorRollOffAgent(int index) override
    {
        if (Cursor* cursor = Cursor::GetCursor(index))
            cursor->RollOffAgent();
    }
    void CursorClearRolloverCallbacks() override { Cursor::ClearRolloverCallbacks(); }

private:
    RawMouseSource mMouse;
    PadDevice mPad;
};

// The row asks for no attachment and leaves its third entry null, so CreateModuleProps is the one
// function it supplies.
const AgentModuleEntry kCursorModule[] = {
    {AgentModules::eAttachNone, AgentModules::eSchemaCursor, nullptr, &Cursor::CreateModuleProps},
};

} // namespace

// The returned descriptions are dropped, as the calls are made for the act of requesting each
// type. A new record or container type of this room needs its own line here.
void RegisterInputTypes()
{
    GetMetaClassDescription<InputMapper>();
    GetMetaClassDescription<InputMapper::EventMapping>();
    GetMetaClassDescription<InputMapper::RawEvent>();
    GetMetaClassDescription<DCArray<InputMapper::EventMapping>>();
    GetMetaClassDescription<DCArray<InputMapper::RawEvent>>();
    GetMetaClassDescription<PlatformInputMapper::EventMapping>();
    GetMetaClassDescription<DCArray<PlatformInputMapper::EventMapping>>();
    GetMetaClassDescription<Handle<InputMapper>>();
    GetMetaClassDescription<Handle<Z6Texture>>();
}

void InstallInput(LibraryInstall& install)
{
    // Static storage keeps the object alive after this function returns, while the installed seam
    // still refers to it. It also lets the lambda below use the object without a capture.
    static InputSystem sInput;
    install.Seam<InputSeam>(sInput);
    AgentModules::Register(install, kCursorModule);
    install.OnUninstall([] {
        sInput.StopDevices();
        PlatformInputMapper::Shutdown();
    });
}
