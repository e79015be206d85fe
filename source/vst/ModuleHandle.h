#pragma once
// The module's own instance handle, recorded when the system loads the module. The editor's
// window classes and resources are found through it on Windows; elsewhere it stays null.

void* orvoModuleHandle();

// Keeps the first non-null handle it is given.
void recordOrvoModuleHandle(void* handle);
