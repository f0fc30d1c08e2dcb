/*
 * Records late-bound calls made on an object that implements IDispatch by hand. GetIDsOfNames
 * resolves names through `members`. Invoke copies each argument into a Received, stores an
 * Invocation, optionally writes a readable line to the shared journal, then answers according to
 * `refused` and `gives`. Reference counting never frees the object, and the count starts at 1 for
 * the test's own reference. `child` must be set before Gives::Object or ObjectAsUnknown hands it
 * out. Received, Text and Number build expected values, and operator<< prints them in gtest
 * messages.
 */
#pragma once

// A stand-in automation object for tests of late-bound calls.

#include <windows.h>
#include <oleauto.h>

#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace pemrix::test {

// A value as it reached the object.
struct Received {
    VARTYPE type = VT_EMPTY;
    std::wstring text;
    // Tells a null BSTR apart from an empty one, since both leave text empty.
    bool null_text = false;
    LONG number = 0;

    bool operator==(const Received&) const = default;
};

// Builds the expected value of a non-null BSTR argument, so it compares equal to what Invoke
// records.
inline Received Text(const wchar_t* text) { return {VT_BSTR, text, false, 0}; }
inline Received Number(LONG number) { return {VT_I4, L"", false, number}; }

inline std::ostream& operator<<(std::ostream& out, const Received& value) {
    out << "vt " << value.type << " number " << value.number << " text ";
    if (value.null_text) return out << "(null)";
    for (const wchar_t c : value.text) out << "\\u" << std::hex << static_cast<unsigned>(c) << std::dec;
    return out;
}

struct Invocation {
    DISPID id = 0;
    WORD flags = 0;
    std::vector<Received> arguments;  // as IDispatch gets them: last argument first
    std::vector<DISPID> named;
    bool wants_result = false;
};

// An automation object that records what reaches it. It lives on the test's
// stack; `references` counts the references handed out beyond the test's own.
// With a journal, it also writes each call there as a line of text, and a
// line when the last reference beyond the test's own is released, so that
// the calls that reach several objects show in one sequence.
class RecordingObject : public IDispatch {
public:
    enum class Gives { Nothing, Object, ObjectAsUnknown, NullObject, Integer, Exception, Failure };

    // Starts at 1 for the test's own reference, so 1 means no references are held outside the
    // test.
    ULONG references = 1;
    std::map<std::wstring, DISPID> members = {{L"CreateShortcut", 1}, {L"TargetPath", 2}, {L"Save", 3}};
    std::vector<std::wstring> names_asked;
    std::vector<Invocation> invocations;
    Gives gives = Gives::Nothing;
    RecordingObject* child = nullptr;
    // Members whose every call raises an exception, whatever `gives` says.
    std::set<std::wstring> refused;
    std::wstring label = L"object";
    std::vector<std::wstring>* journal = nullptr;

    // Only IUnknown and IDispatch are answered, both with the same pointer. Any other interface
    // gives E_NOINTERFACE and a null out pointer.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override {
        if (id == IID_IUnknown || id == IID_IDispatch) {
            *out = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
    ULONG STDMETHODCALLTYPE Release() override {
        // Never frees the object. When the count falls back to 1, the last outside reference is
        // gone and the journal notes it.
        if (--references == 1 && journal) journal->push_back(label + L" released");
        return references;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
        // Only single-name lookups are supported. Every name asked for is kept, including unknown
        // ones.
        if (count != 1) return E_INVALIDARG;
        names_asked.emplace_back(names[0]);
        const auto found = members.find(names[0]);
        if (found == members.end()) {
            ids[0] = DISPID_UNKNOWN;
            return DISP_E_UNKNOWNNAME;
        }
        ids[0] = found->second;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* parameters, VARIANT* result,
                                     EXCEPINFO* exception, UINT*) override {
        Invocation call;
        call.id = id;
        call.flags = flags;
        call.wants_result = result != nullptr;
        // rgvarg holds the last argument first, and the arguments are kept in that order.
        for (UINT i = 0; i < parameters->cArgs; ++i) {
            const VARIANTARG& argument = parameters->rgvarg[i];
            Received value;
            value.type = argument.vt;
            // Only BSTR and I4 contents are copied. Arguments of other types keep just their type.
            if (argument.vt == VT_BSTR) {
                value.null_text = argument.bstrVal == nullptr;
                if (argument.bstrVal) value.text.assign(argument.bstrVal, SysStringLen(argument.bstrVal));
            } else if (argument.vt == VT_I4) {
                value.number = argument.lVal;
            }
            call.arguments.push_back(value);
        }
        for (UINT i = 0; i < parameters->cNamedArgs; ++i) call.named.push_back(parameters->rgdispidNamedArgs[i]);
        invocations.push_back(call);
        // The line is written before answering, so a refused or failing call still shows in the
        // journal.
        if (journal) journal->push_back(Describe(call));

        // A refused member raises an exception whatever `gives` says.
        if (refused.count(NameOf(id))) return Refuse(exception);
        switch (gives) {
            case Gives::Nothing: return S_OK;
            case Gives::Failure: return DISP_E_TYPEMISMATCH;
            case Gives::Exception: return Refuse(exception);
            default: break;
        }
        // The kinds of `gives` that return a value act only when the caller passed a result.
        // Without one, they give S_OK and nothing else.
        if (!result) return S_OK;
        switch (gives) {
            case Gives::Object:
                // The result hands a reference to the caller, so child's count rises and falls
                // back only when the caller releases it.
                child->AddRef();
                result->vt = VT_DISPATCH;
                result->pdispVal = child;
                break;
            case Gives::ObjectAsUnknown:
                child->AddRef();
                result->vt = VT_UNKNOWN;
                result->punkVal = child;
                break;
            case Gives::NullObject:
                result->vt = VT_DISPATCH;
                result->pdispVal = nullptr;
                break;
            case Gives::Integer:
                result->vt = VT_I4;
                result->lVal = 42;
                break;
            default: break;
        }
        return S_OK;
    }

private:
    // The strings are allocated with SysAllocString for the caller to free. A null EXCEPINFO still
    // gives DISP_E_EXCEPTION.
    static HRESULT Refuse(EXCEPINFO* exception) {
        if (exception) {
            exception->bstrSource = SysAllocString(L"RecordingObject");
            exception->bstrDescription = SysAllocString(L"refused");
            exception->scode = E_FAIL;
        }
        return DISP_E_EXCEPTION;
    }

    // Searches `members` by value. An id not found there is shown as "<dispid N>".
    std::wstring NameOf(DISPID id) const {
        for (const auto& [name, member] : members) {
            if (member == id) return name;
        }
        return L"<dispid " + std::to_wstring(id) + L">";
    }

    static std::wstring Shown(const Received& value) {
        if (value.type == VT_I4) return std::to_wstring(value.number);
        if (value.type == VT_BSTR) return value.null_text ? L"(null)" : L"\"" + value.text + L"\"";
        return L"<vt " + std::to_wstring(value.type) + L">";
    }

    // "label.Name = value" for a property put, "label.Name(a, b)" for a
    // method call; the arguments in the caller's order.
    std::wstring Describe(const Invocation& call) const {
        std::wstring line = label + L"." + NameOf(call.id);
        // Written as an assignment only for a plain property put with one argument, as in
        // object.TargetPath = "x".
        if (call.flags == DISPATCH_PROPERTYPUT && call.named == std::vector<DISPID>{DISPID_PROPERTYPUT} &&
            call.arguments.size() == 1) {
            return line + L" = " + Shown(call.arguments[0]);
        }
        // Any other flags, or named arguments, are shown as a tag. A property get (flags 2) thus
        // reads object.TargetPath <flags 2>().
        if (call.flags != DISPATCH_METHOD || !call.named.empty()) line += L" <flags " + std::to_wstring(call.flags) + L">";
        line += L"(";
        // Walking backwards restores the caller's order: arguments stored as {b, a} are written as
        // (a, b).
        for (auto argument = call.arguments.rbegin(); argument != call.arguments.rend(); ++argument) {
            if (argument != call.arguments.rbegin()) line += L", ";
            line += Shown(*argument);
        }
        return line + L")";
    }
};

}  // namespace pemrix::test
