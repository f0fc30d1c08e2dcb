/*
 * Makes automation objects by class name and drives them late-bound through IDispatch, looking up
 * a member id by name before each Invoke. RAII holders release each COM reference, BSTR, VARIANT,
 * EXCEPINFO string and type attribute on every return path. CreateObject tries a coclass in a
 * system type library first, then the name as a ProgID, then as a CLSID string. Every attempt
 * creates through a replaceable instantiator, which ReplaceObjectInstantiator swaps. Failures give
 * false or an empty ObjectVariable, and the HRESULT goes to an optional `outcome`.
 */
#include "win/com_automation.h"

#include <objbase.h>
#include <oleauto.h>

#include <vector>

#include "win/ansi_text.h"
#include "win/fatal_error.h"
#include "win/system_library.h"

namespace pemrix::win {

namespace {

// Owns one reference to a COM interface.
template <typename Interface>
class ComRef {
public:
    ComRef() = default;
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;
    // Moving leaves the source null, so only one holder ever releases the reference.
    ComRef(ComRef&& other) noexcept : pointer_(std::exchange(other.pointer_, nullptr)) {}
    ComRef& operator=(ComRef&& other) noexcept {
        if (this != &other) {
            Reset();
            pointer_ = std::exchange(other.pointer_, nullptr);
        }
        return *this;
    }
    ~ComRef() { Reset(); }

    Interface* get() const { return pointer_; }
    Interface* operator->() const { return pointer_; }
    explicit operator bool() const { return pointer_ != nullptr; }
    // For functions that hand out a new reference.
    Interface** Receive() {
        // Releases any held reference first, so a reused holder does not leak when a function
        // writes the new pointer.
        Reset();
        return &pointer_;
    }
    void Reset() {
        // The pointer is cleared before Release runs, so the holder never keeps a released
        // pointer.
        if (pointer_) std::exchange(pointer_, nullptr)->Release();
    }

private:
    Interface* pointer_ = nullptr;
};

class ScopedBstr {
public:
    ScopedBstr() = default;
    explicit ScopedBstr(BSTR adopted) : value_(adopted) {}
    ScopedBstr(const ScopedBstr&) = delete;
    ScopedBstr& operator=(const ScopedBstr&) = delete;
    ~ScopedBstr() { SysFreeString(value_); }

    BSTR get() const { return value_; }
    BSTR* Receive() {
        // Frees any string already held before handing out its address for a new one.
        SysFreeString(std::exchange(value_, nullptr));
        return &value_;
    }

private:
    BSTR value_ = nullptr;
};

class ScopedVariant {
public:
    ScopedVariant() { VariantInit(&value_); }
    ScopedVariant(const ScopedVariant&) = delete;
    ScopedVariant& operator=(const ScopedVariant&) = delete;
    ~ScopedVariant() { VariantClear(&value_); }

    VARIANT* get() { return &value_; }

private:
    VARIANT value_;
};

// Invoke may fill these strings in when the object raises an error.
class ScopedExcepInfo {
public:
    // Zeroed so the destructor frees only null BSTRs when Invoke fills nothing in.
    ScopedExcepInfo() { ZeroMemory(&info_, sizeof info_); }
    ScopedExcepInfo(const ScopedExcepInfo&) = delete;
    ScopedExcepInfo& operator=(const ScopedExcepInfo&) = delete;
    ~ScopedExcepInfo() {
        SysFreeString(info_.bstrSource);
        SysFreeString(info_.bstrDescription);
        SysFreeString(info_.bstrHelpFile);
    }

    EXCEPINFO* get() { return &info_; }

    // What a call that gave `invoked` failed with: for an exception of the
    // object, the error code that the object reported.
    HRESULT Reason(HRESULT invoked) {
        if (invoked != DISP_E_EXCEPTION) return invoked;
        // The object may defer filling the structure. The fill-in must run before scode is read,
        // and it is cleared so it runs only once.
        if (info_.pfnDeferredFillIn) {
            info_.pfnDeferredFillIn(&info_);
            info_.pfnDeferredFillIn = nullptr;
        }
        // When the object set no failing scode, DISP_E_EXCEPTION itself is the reason.
        return FAILED(info_.scode) ? info_.scode : invoked;
    }

private:
    EXCEPINFO info_;
};

class ScopedTypeAttr {
public:
    explicit ScopedTypeAttr(ITypeInfo* info) : info_(info) {
        // On failure the pointer is null, so the destructor releases nothing and callers test
        // get().
        if (FAILED(info_->GetTypeAttr(&attributes_))) attributes_ = nullptr;
    }
    ScopedTypeAttr(const ScopedTypeAttr&) = delete;
    ScopedTypeAttr& operator=(const ScopedTypeAttr&) = delete;
    ~ScopedTypeAttr() {
        if (attributes_) info_->ReleaseTypeAttr(attributes_);
    }

    const TYPEATTR* get() const { return attributes_; }

private:
    ITypeInfo* info_;
    TYPEATTR* attributes_ = nullptr;
};

// The arguments of one Invoke, last argument first as IDispatch wants them.
class ArgumentList {
public:
    ArgumentList(const ArgumentList&) = delete;
    ArgumentList& operator=(const ArgumentList&) = delete;
    explicit ArgumentList(std::size_t count) : values_(count) {
        for (VARIANTARG& value : values_) VariantInit(&value);
    }
    ~ArgumentList() {
        for (VARIANTARG& value : values_) VariantClear(&value);
    }

    VARIANTARG& at(std::size_t index) { return values_[index]; }
    // With no arguments DISPPARAMS gets a null array.
    VARIANTARG* data() { return values_.empty() ? nullptr : values_.data(); }
    UINT size() const { return static_cast<UINT>(values_.size()); }

private:
    std::vector<VARIANTARG> values_;
};

// Text that cannot be converted becomes an empty wide string.
std::wstring ToWide(const std::string& text) { return AnsiToWide(text).value_or(L""); }

void Store(const AutomationValue& value, VARIANTARG& out) {
    if (const auto* number = std::get_if<std::int32_t>(&value)) {
        out.vt = VT_I4;
        out.lVal = *number;
        return;
    }
    const std::wstring wide = ToWide(std::get<std::string>(value));
    // The explicit length keeps the whole converted text in the BSTR.
    BSTR text = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
    if (!text) FatalError("Out of memory.");
    out.vt = VT_BSTR;
    out.bstrVal = text;
}

HRESULT FindDispatchId(IDispatch* object, const std::string& name, DISPID& id) {
    std::wstring wide = ToWide(name);
    LPOLESTR names[] = {wide.data()};
    return object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
}

// Hands `result` to the caller's `outcome`, when given; true when it is a
// success.
bool Report(HRESULT result, HRESULT* outcome) {
    if (outcome) *outcome = result;
    return SUCCEEDED(result);
}

// The class named `class_name` in the type library `file`: S_OK with its
// id in `found`, or why there is none.
HRESULT ClassFromTypeLibrary(const std::wstring& class_name, const std::wstring& file, CLSID& found) {
    ComRef<ITypeLib> library;
    // REGKIND_NONE loads the library without registering it.
    if (const HRESULT loaded = LoadTypeLibEx(file.c_str(), REGKIND_NONE, library.Receive()); FAILED(loaded)) {
        return loaded;
    }
    const UINT count = library->GetTypeInfoCount();
    for (UINT i = 0; i < count; ++i) {
        TYPEKIND kind;
        // Only coclasses can be instantiated, so other type kinds are skipped.
        if (FAILED(library->GetTypeInfoType(i, &kind)) || kind != TKIND_COCLASS) continue;
        ScopedBstr name;
        if (FAILED(library->GetDocumentation(static_cast<INT>(i), name.Receive(), nullptr, nullptr, nullptr)) ||
            !name.get()) {
            continue;
        }
        // Automation names are matched without regard to case.
        if (CompareStringOrdinal(name.get(), -1, class_name.c_str(), -1, TRUE) != CSTR_EQUAL) continue;
        ComRef<ITypeInfo> info;
        if (const HRESULT got = library->GetTypeInfo(i, info.Receive()); FAILED(got)) return got;
        const ScopedTypeAttr attributes(info.get());
        if (!attributes.get()) return E_FAIL;
        found = attributes.get()->guid;
        return S_OK;
    }
    // The library loaded but holds no coclass of that name.
    return TYPE_E_ELEMENTNOTFOUND;
}

HRESULT CreateInstance(REFCLSID id, IDispatch** created) {
    // CLSCTX_SERVER accepts in-process, local and remote servers.
    return CoCreateInstance(id, nullptr, CLSCTX_SERVER, IID_IDispatch, reinterpret_cast<void**>(created));
}

ObjectInstantiator g_instantiator = CreateInstance;

HRESULT Instantiate(const CLSID& id, ObjectVariable& object) {
    IDispatch* created = nullptr;
    const HRESULT made = g_instantiator(id, &created);
    if (FAILED(made)) return made;
    // A success with no pointer still counts as a failure, so `object` is set only to a real
    // reference.
    if (!created) return E_NOINTERFACE;
    object = ObjectVariable(created);
    return S_OK;
}

}  // namespace

ObjectInstantiator ReplaceObjectInstantiator(ObjectInstantiator instantiator) {
    const ObjectInstantiator previous = g_instantiator;
    g_instantiator = instantiator ? instantiator : CreateInstance;
    return previous;
}

bool CreateObject(ObjectVariable& object, const std::string& class_name, const std::string& type_library_file,
                  HRESULT* outcome) {
    // Any earlier object is dropped first, so a failed call leaves `object` empty.
    object.Release();
    const std::wstring wide_name = ToWide(class_name);
    // Why no object was made: the first class found that could not be
    // instantiated says most; without one, the first lookup that failed.
    HRESULT made = S_OK;
    // For example, a missing type library sets `looked_up`. If the ProgID then resolves but
    // creation fails, `made` is set and becomes the reported reason.
    HRESULT looked_up = S_OK;
    const auto found = [&looked_up](HRESULT result) {
        if (FAILED(result) && SUCCEEDED(looked_up)) looked_up = result;
        return SUCCEEDED(result);
    };
    const auto instantiated = [&](const CLSID& id) {
        const HRESULT result = Instantiate(id, object);
        if (FAILED(result) && SUCCEEDED(made)) made = result;
        return SUCCEEDED(result);
    };
    CLSID id;
    // The type library names the class, so it must be the system's own: a
    // file of that name in the downloads folder would otherwise decide.
    const std::wstring library = SystemFilePath(ToWide(type_library_file));
    // An empty system path skips the type-library step and goes on to the ProgID.
    if (!library.empty() && found(ClassFromTypeLibrary(wide_name, library, id)) && instantiated(id)) {
        return Report(S_OK, outcome);
    }
    if (found(CLSIDFromProgID(wide_name.c_str(), &id)) && instantiated(id)) return Report(S_OK, outcome);
    // The name may itself be a class id written in braces.
    if (found(CLSIDFromString(wide_name.c_str(), &id)) && instantiated(id)) return Report(S_OK, outcome);
    Report(FAILED(made) ? made : looked_up, outcome);
    return false;
}

ObjectVariable CallMethod(const ObjectVariable& object, const std::string& method,
                          std::initializer_list<AutomationValue> arguments, HRESULT* outcome) {
    if (object.IsEmpty()) {
        Report(E_POINTER, outcome);
        return {};
    }
    DISPID id;
    if (!Report(FindDispatchId(object.get(), method, id), outcome)) return {};

    ArgumentList list(arguments.size());
    // Arguments are stored in reverse: for (a, b, c), a lands in slot 2 and c in slot 0.
    std::size_t slot = arguments.size();
    for (const AutomationValue& argument : arguments) Store(argument, list.at(--slot));
    // All arguments are positional, so there are no named-argument ids.
    DISPPARAMS parameters = {list.data(), nullptr, list.size(), 0};

    ScopedVariant result;
    ScopedExcepInfo exception;
    UINT bad_argument = 0;
    const HRESULT invoked = object.get()->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &parameters,
                                                 result.get(), exception.get(), &bad_argument);
    // A successful call that yields no object still returns an empty value, with `outcome` S_OK.
    if (!Report(exception.Reason(invoked), outcome)) return {};
    VARIANT& value = *result.get();
    if (value.vt == VT_DISPATCH && value.pdispVal) {
        ObjectVariable out(value.pdispVal);
        value.vt = VT_EMPTY;  // the reference now belongs to `out`
        return out;
    }
    if (value.vt == VT_UNKNOWN && value.punkVal) {
        IDispatch* dispatch = nullptr;
        if (SUCCEEDED(value.punkVal->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch))) &&
            dispatch) {
            // QueryInterface adds its own reference for `dispatch`. The VARIANT's IUnknown
            // reference is still cleared by ScopedVariant.
            return ObjectVariable(dispatch);
        }
    }
    return {};
}

bool SetProperty(const ObjectVariable& object, const std::string& property, const AutomationValue& value,
                 HRESULT* outcome) {
    if (object.IsEmpty()) return Report(E_POINTER, outcome);
    DISPID id;
    if (!Report(FindDispatchId(object.get(), property, id), outcome)) return false;

    ArgumentList list(1);
    Store(value, list.at(0));
    // IDispatch requires a property put to pass its value as the named argument
    // DISPID_PROPERTYPUT.
    DISPID put = DISPID_PROPERTYPUT;
    DISPPARAMS parameters = {list.data(), &put, 1, 1};
    ScopedExcepInfo exception;
    UINT bad_argument = 0;
    // No result VARIANT is passed, since a put gives no value back.
    const HRESULT invoked = object.get()->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT,
                                                 &parameters, nullptr, exception.get(), &bad_argument);
    return Report(exception.Reason(invoked), outcome);
}

}  // namespace pemrix::win
