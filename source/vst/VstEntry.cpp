// The module's entry point, exported as VSTPluginMain and, for older hosts, as main. Each call
// creates a new instance; the host owns it until it sends the close request.

#include "vst/ModuleHandle.h"
#include "vst/MyVSTAudioEffect.h"

#ifdef _WIN32
#include <windows.h>

// The module-definition file exports the entry under both names; nothing else leaves the DLL.
extern "C" AEffect* VSTPluginMain(VstHostCallback host);

// The system's load notification: only the module handle is recorded, for resources.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
        recordOrvoModuleHandle(instance);
    return TRUE;
}
#else
#define ORVO_EXPORT __attribute__((visibility("default")))

extern "C" ORVO_EXPORT AEffect* VSTPluginMain(VstHostCallback host);
// C++ cannot define a function called main with this signature: the second name is declared
// under another C++ name, given the assembler name main and made an alias of the same code.
extern "C" ORVO_EXPORT AEffect* vstPluginMainAlias(VstHostCallback host) __asm__("main")
    __attribute__((alias("VSTPluginMain")));
#endif

extern "C" AEffect* VSTPluginMain(VstHostCallback host)
{
    if (!host)
        return nullptr;
    if (host(nullptr, static_cast<int32_t>(vst24::HostRequest::Version), 0, 0, nullptr, 0) == 0)
        return nullptr; // a host too old for this interface
    MyVSTAudioEffect* effect = new MyVSTAudioEffect(host);
    return effect->getAeffect();
}
