#include "shell/platform/Platform.h"

Platform::Platform()
{
    spInstance = this;
}

Platform::~Platform()
{
    if (spInstance == this)
        spInstance = nullptr;
}

void Platform::CreateInstance()
{
    if (spInstance)
        return;
    new Platform();
}

void Platform::DestroyInstance()
{
    delete spInstance;
}
