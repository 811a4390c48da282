// The UI Automation core functions, loaded from the system directory on first use, and the
// process-wide flag that tells whether any client ever asked a window for its provider.
#pragma once

#include "widget/access/uia_api.h"

namespace Zembra::Widget::Access {

struct UiaFunctions {
    LRESULT(WINAPI* returnRawElementProvider)(HWND, WPARAM, LPARAM, IRawElementProviderSimple*) = nullptr;
    HRESULT(WINAPI* hostProviderFromHwnd)(HWND, IRawElementProviderSimple**) = nullptr;
    BOOL(WINAPI* clientsAreListening)() = nullptr;
    HRESULT(WINAPI* raiseAutomationEvent)(IRawElementProviderSimple*, EVENTID) = nullptr;
    HRESULT(WINAPI* raisePropertyChangedEvent)
    (IRawElementProviderSimple*, PROPERTYID, VARIANT, VARIANT) = nullptr;
    HRESULT(WINAPI* raiseStructureChangedEvent)(IRawElementProviderSimple*, int, int*, int) = nullptr;
};

// The loaded functions, or null when the library or one of its six functions is missing.
const UiaFunctions* Uia();

// Puts another table in place of the loaded one (null: the loaded one again) and returns the
// replacement that was in place before (null: none). The seam through which tests watch what is
// raised.
const UiaFunctions* ReplaceUia(const UiaFunctions* table);

// Set the first time a window answers a client's request for its provider; events cost nothing
// before.
bool AutomationUsed();
void SetAutomationUsed();

} // namespace Zembra::Widget::Access
