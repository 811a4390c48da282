/*
 * Loads six UI Automation core functions once from the system-directory copy of
 * uiautomationcore.dll and hands them out as a single table. Uia checks for a table installed
 * through ReplaceUia on every call, so that table takes precedence. A separate process-wide flag
 * records whether automation has been used.
 */
#include "widget/access/runtime.h"

#include <atomic>

namespace Zembra::Widget::Access {

namespace {

std::atomic<bool> automationUsed{false};
std::atomic<const UiaFunctions*> replacement{nullptr};

// Returns false when the name is absent; the cast through void* turns the FARPROC into the slot's
// own function-pointer type.
template <class F> bool Find(HMODULE module, const char* name, F& slot) {
    slot = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    return slot != nullptr;
}

const UiaFunctions* Load() {
    static UiaFunctions table;
    HMODULE module = LoadLibraryExW(L"uiautomationcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!module) return nullptr;
    // && stops at the first missing name, so a single gap makes Load return null.
    const bool all =
        Find(module, "UiaReturnRawElementProvider", table.returnRawElementProvider) &&
        Find(module, "UiaHostProviderFromHwnd", table.hostProviderFromHwnd) &&
        Find(module, "UiaClientsAreListening", table.clientsAreListening) &&
        Find(module, "UiaRaiseAutomationEvent", table.raiseAutomationEvent) &&
        Find(module, "UiaRaiseAutomationPropertyChangedEvent", table.raisePropertyChangedEvent) &&
        Find(module, "UiaRaiseStructureChangedEvent", table.raiseStructureChangedEvent);
    return all ? &table : nullptr;
}

} // namespace

const UiaFunctions* Uia() {
    if (const UiaFunctions* r = replacement.load()) return r;
    // Because this is a function-local static, Load runs only once even under concurrent first
    // calls, and a null result stays cached.
    static const UiaFunctions* loaded = Load();
    return loaded;
}

const UiaFunctions* ReplaceUia(const UiaFunctions* table) {
    return replacement.exchange(table);
}

bool AutomationUsed() {
    return automationUsed.load(std::memory_order_relaxed);
}

void SetAutomationUsed() {
    automationUsed.store(true, std::memory_order_relaxed);
}

} // namespace Zembra::Widget::Access
