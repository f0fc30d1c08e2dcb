#pragma once

#include <windows.h>
#include <oaidl.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <variant>

#include "win/owner.h"

namespace pemrix::win {

// Late-bound automation on the calling thread's COM apartment, which the
// caller has opened. Names are resolved at run time through IDispatch. No
// COM failure shows a message or ends the program: it only shows in the
// results.

// An object variable: empty, or holding one reference to an object.
// Movable, not copyable.
class ObjectVariable : public ComPtr<IDispatch> {
public:
    ObjectVariable() = default;
    // Takes over the caller's reference.
    explicit ObjectVariable(IDispatch* adopted) : ComPtr<IDispatch>(adopted) {}

    bool IsEmpty() const { return !valid(); }
    // The variable becomes empty; releasing an empty variable does nothing.
    void Release() { reset(); }
};

// A value handed to an object: a Text goes over as a BSTR converted from the
// ANSI code page ("" as an empty string), an integer as VT_I4.
using AutomationValue = std::variant<std::string, std::int32_t>;

// Makes an instance of the class `id` and hands its IDispatch reference to
// the caller: CoCreateInstance, unless replaced. CreateObject makes every
// object through it.
using ObjectInstantiator = HRESULT (*)(REFCLSID id, IDispatch** created);

// Puts `instantiator` in place for this process (null: CoCreateInstance
// again) and gives the one that was in place before.
ObjectInstantiator ReplaceObjectInstantiator(ObjectInstantiator instantiator);

// Creates an instance of the class `class_name` found in the type library
// that `type_library_file` holds: a bare file name is a file of the system
// folder, a name with a folder is opened as given. Only when that gives no
// object is the name taken as a program identifier or a class identifier.
// True when an object was created: `object` then holds it; otherwise
// `object` is left empty. `outcome`, when given, receives S_OK or why no
// object was made: the failure of the first class found that could not be
// instantiated, or, when no class was found, of the first lookup.
bool CreateObject(ObjectVariable& object, const std::string& class_name, const std::string& type_library_file,
                  HRESULT* outcome = nullptr);

// Calls the method `method` of `object` with `arguments` and gives its result
// as an object: empty when the call fails or its result is no object.
// `outcome`, when given, receives how the call ended: S_OK or another
// success, or the error (for an exception of the object, its own code).
ObjectVariable CallMethod(const ObjectVariable& object, const std::string& method,
                          std::initializer_list<AutomationValue> arguments = {}, HRESULT* outcome = nullptr);

// Writes the property `property` of `object`; true when the write succeeded.
// `outcome` as for CallMethod.
bool SetProperty(const ObjectVariable& object, const std::string& property, const AutomationValue& value,
                 HRESULT* outcome = nullptr);

}  // namespace pemrix::win
