/*
 * Tests the automation wrapper twice over. First it runs against RecordingObject, which keeps the
 * names asked for and the Invoke calls it received, to check reference counts, argument order and
 * failure paths. Then it runs against the real WshShell object made from wshom.ocx. Hold gives
 * each ObjectVariable its own reference, so every test can check that counts fall back to 1 once
 * the wrappers are gone. The tests expect ANSI code page 936 and a COM apartment on the test
 * thread. One test swaps the object instantiator and must put the default back before later tests
 * create real objects.
 */
#include <gtest/gtest.h>
#include <windows.h>
#include <oleauto.h>

#include <string>
#include <thread>
#include <vector>

#include "win/com_automation.h"
#include "tests/support/recording_object.h"
#include "tests/support/win_files.h"

namespace pemrix::win {
namespace {

using test::Invocation;
using test::Number;
using test::Received;
using test::RecordingObject;
using test::Text;

ObjectVariable Hold(RecordingObject& object) {
    // ObjectVariable takes over the pointer it is given without adding a reference, so the
    // reference it will later release is added here. The count goes from 1 to 2.
    object.AddRef();
    return ObjectVariable(&object);
}

TEST(ObjectVariable, HoldsExactlyOneReference) {
    RecordingObject first;
    RecordingObject second;
    {
        ObjectVariable held = Hold(first);
        EXPECT_FALSE(held.IsEmpty());
        EXPECT_EQ(2u, first.references);

        // A move leaves the source empty and hands the same reference over, so the count stays at
        // 2.
        ObjectVariable moved(std::move(held));
        EXPECT_TRUE(held.IsEmpty());
        EXPECT_EQ(2u, first.references);

        ObjectVariable& alias = moved;
        // Moving onto itself through a reference must neither release nor add a reference.
        moved = std::move(alias);
        EXPECT_EQ(2u, first.references) << "moved onto itself";

        // Assigning a new object releases the old one, so first drops back to 1.
        moved = Hold(second);
        EXPECT_EQ(1u, first.references) << "the object it held before";
        EXPECT_EQ(2u, second.references);

        // When the block ends, kept and moved release their references, and both counts return to
        // 1.
        ObjectVariable kept = Hold(first);
    }
    EXPECT_EQ(1u, first.references);
    EXPECT_EQ(1u, second.references);

    ObjectVariable released = Hold(first);
    released.Release();
    EXPECT_TRUE(released.IsEmpty());
    EXPECT_EQ(1u, first.references);
    // Releasing an already empty variable does nothing.
    released.Release();
    EXPECT_EQ(1u, first.references) << "releasing an empty variable";
}

TEST(SetProperty, WritesByNameAsAPropertyPut) {
    // The code page 936 cases are converted with the process's ANSI code page, so their expected
    // wide text holds only under 936.
    ASSERT_EQ(936u, GetACP()) << "the tests expect ANSI code page 936";
    const struct Case {
        const char* label;
        AutomationValue value;
        Received expected;
    } cases[] = {
        {"text", std::string("D:\\Pemrix\\"), Text(L"D:\\Pemrix\\")},
        {"empty text", std::string(), Text(L"")},
        {"code page 936 text", std::string("\xD6\xD0\xCE\xC4"), Text(L"\u4E2D\u6587")},
        {"text with a trail byte 0x5C", std::string("\x95\\"), Text(L"\u661E")},
        {"zero", std::int32_t{0}, Number(0)},
        {"negative", std::int32_t{-7}, Number(-7)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        RecordingObject object;
        {
            const ObjectVariable variable = Hold(object);
            EXPECT_TRUE(SetProperty(variable, "TargetPath", c.value));
        }
        EXPECT_EQ(std::vector<std::wstring>{L"TargetPath"}, object.names_asked);
        ASSERT_EQ(1u, object.invocations.size());
        const Invocation& call = object.invocations[0];
        EXPECT_EQ(2, call.id);
        EXPECT_EQ(DISPATCH_PROPERTYPUT, call.flags);
        EXPECT_EQ(std::vector<Received>{c.expected}, call.arguments);
        // A property put must name its single argument DISPID_PROPERTYPUT, as IDispatch::Invoke
        // requires.
        EXPECT_EQ(std::vector<DISPID>{DISPID_PROPERTYPUT}, call.named);
        // The count is back to 1 once the variable's scope ends, which shows SetProperty kept no
        // reference of its own.
        EXPECT_EQ(1u, object.references);
    }
}

TEST(SetProperty, ReportsFailure) {
    {
        RecordingObject object;
        const ObjectVariable variable = Hold(object);
        // An unknown name already fails at the name lookup, so Invoke is never called.
        EXPECT_FALSE(SetProperty(variable, "NoSuchProperty", std::string("x")));
        EXPECT_TRUE(object.invocations.empty());
    }
    // Both a failing Invoke and one that raises an exception give false, after exactly one call.
    for (const auto gives : {RecordingObject::Gives::Failure, RecordingObject::Gives::Exception}) {
        SCOPED_TRACE(static_cast<int>(gives));
        RecordingObject object;
        object.gives = gives;
        const ObjectVariable variable = Hold(object);
        EXPECT_FALSE(SetProperty(variable, "TargetPath", std::string("x")));
        EXPECT_EQ(1u, object.invocations.size());
    }
    // An empty variable gives false without any call.
    EXPECT_FALSE(SetProperty(ObjectVariable(), "TargetPath", std::string("x")));
}

TEST(CallMethod, PassesArgumentsLastFirstAndTakesTheResultObject) {
    RecordingObject object;
    RecordingObject child;
    object.gives = RecordingObject::Gives::Object;
    object.child = &child;
    const ObjectVariable variable = Hold(object);

    ObjectVariable result = CallMethod(variable, "CreateShortcut", {std::string("a"), std::int32_t{5}, std::string()});
    ASSERT_FALSE(result.IsEmpty());
    EXPECT_EQ(static_cast<IDispatch*>(&child), result.get());
    // The result holds a reference of its own to the child, so the child's count is 2.
    EXPECT_EQ(2u, child.references);

    ASSERT_EQ(1u, object.invocations.size());
    const Invocation& call = object.invocations[0];
    EXPECT_EQ(1, call.id);
    EXPECT_EQ(DISPATCH_METHOD, call.flags);
    // The arguments were given as "a", 5, "". DISPPARAMS holds them last first, as IDispatch
    // expects.
    EXPECT_EQ((std::vector<Received>{Text(L""), Number(5), Text(L"a")}), call.arguments);
    EXPECT_TRUE(call.named.empty());
    EXPECT_TRUE(call.wants_result);

    result.Release();
    EXPECT_EQ(1u, child.references);
    // The result's release leaves object untouched, and variable still holds it, so its count is
    // 2.
    EXPECT_EQ(2u, object.references);
}

TEST(CallMethod, GivesAnObjectOnlyWhenTheResultIsOne) {
    using Gives = RecordingObject::Gives;
    const struct Case {
        const char* label;
        const char* method;
        Gives gives;
        bool expect_object;
    } cases[] = {
        {"dispatch result", "CreateShortcut", Gives::Object, true},
        {"unknown result", "CreateShortcut", Gives::ObjectAsUnknown, true},
        {"no result", "Save", Gives::Nothing, false},
        {"null object", "CreateShortcut", Gives::NullObject, false},
        {"integer", "CreateShortcut", Gives::Integer, false},
        {"failed call", "CreateShortcut", Gives::Failure, false},
        {"exception", "CreateShortcut", Gives::Exception, false},
        {"unknown name", "NoSuchMethod", Gives::Object, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        RecordingObject object;
        RecordingObject child;
        object.gives = c.gives;
        object.child = &child;
        {
            const ObjectVariable variable = Hold(object);
            const ObjectVariable result = CallMethod(variable, c.method);
            EXPECT_EQ(c.expect_object, !result.IsEmpty());
        }
        // Every path, including the failures, releases what it received, so both counts return to
        // 1.
        EXPECT_EQ(1u, object.references);
        EXPECT_EQ(1u, child.references);
    }
    EXPECT_TRUE(CallMethod(ObjectVariable(), "CreateShortcut").IsEmpty());
}

// The shell automation object itself, as Wine provides it.

// A property read back through the object's own IDispatch.
HRESULT ReadProperty(IDispatch* object, const wchar_t* name, VARIANT& value) {
    DISPID id;
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    HRESULT result = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(result)) return result;
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    return object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, &value, nullptr, nullptr);
}

std::wstring ReadText(IDispatch* object, const wchar_t* name) {
    VARIANT value;
    VariantInit(&value);
    const HRESULT result = ReadProperty(object, name, value);
    // A failed read or a value that is not text gives "<unread>", which no expectation uses.
    std::wstring text = SUCCEEDED(result) && value.vt == VT_BSTR && value.bstrVal ? value.bstrVal : L"<unread>";
    VariantClear(&value);
    return text;
}

LONG ReadNumber(IDispatch* object, const wchar_t* name) {
    VARIANT value;
    VariantInit(&value);
    // The number stays -12345 when the read fails. VariantChangeType works in place, turning
    // whatever numeric type the property returns into VT_I4.
    LONG number = -12345;
    if (SUCCEEDED(ReadProperty(object, name, value)) && SUCCEEDED(VariantChangeType(&value, &value, 0, VT_I4))) {
        number = value.lVal;
    }
    VariantClear(&value);
    return number;
}

// This calls through get() without checking for an empty variable, so callers assert it is not
// empty first.
bool HasMember(const ObjectVariable& object, const wchar_t* name) {
    DISPID id;
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    return SUCCEEDED(object.get()->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id));
}

TEST(CreateObject, FindsTheClassInTheTypeLibraryOrByIdentifier) {
    const struct Case {
        const char* class_name;
        const char* type_library;
        bool expected;
    } cases[] = {
        {"WshShell", "wshom.ocx", true},
        {"wshshell", "wshom.ocx", true},
        // Only a missing type library or class lets the name be an identifier.
        {"WScript.Shell", "no-such-library.tlb", true},
        {"{72C24DD5-D70A-438B-8A42-98424B88AFB8}", "no-such-library.tlb", true},
        {"WshShell", "no-such-library.tlb", false},
        {"IWshShell3", "wshom.ocx", false},  // an interface, not a class
        {"NoSuchClass", "wshom.ocx", false},
        {"", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.class_name) + " in " + c.type_library);
        RecordingObject previous;
        ObjectVariable object = Hold(previous);
        // The preset value counts as success under SUCCEEDED. The failing cases therefore pass
        // only if CreateObject writes a failure code into outcome.
        HRESULT outcome = 0x12345678;
        EXPECT_EQ(c.expected, CreateObject(object, c.class_name, c.type_library, &outcome));
        // CreateObject releases what the variable held before, whether or not it succeeds.
        EXPECT_EQ(1u, previous.references) << "the object the variable held before";
        EXPECT_EQ(c.expected, SUCCEEDED(outcome)) << std::hex << "outcome 0x" << outcome;
        if (c.expected) {
            EXPECT_EQ(S_OK, outcome);
            ASSERT_FALSE(object.IsEmpty());
            EXPECT_TRUE(HasMember(object, L"CreateShortcut"));
        } else {
            EXPECT_TRUE(object.IsEmpty());
        }
    }
}

std::string SystemFolder() {
    char folder[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryA(folder, MAX_PATH);
    // GetSystemDirectoryA gives 0 on failure and a length of MAX_PATH or more when the buffer is
    // too small. Both give an empty string.
    return std::string(folder, length < MAX_PATH ? length : 0);
}

// A downloads folder holding a type library that is not the shell's under the
// shell's file name, as the current folder: a bare name still means the
// system's file, a name with a folder the file it names.
TEST(CreateObject, TakesABareTypeLibraryNameFromTheSystemFolderOnly) {
    char temp[MAX_PATH] = {};
    ASSERT_NE(0u, GetTempPathA(MAX_PATH, temp));
    // The planted copy of stdole2.tlb under the shell's file name sits in the folder that becomes
    // current, where a search of the current folder would find it.
    const std::string downloads = std::string(temp) + "pemrix-planted-typelib";
    CreateDirectoryA(downloads.c_str(), nullptr);
    const std::string planted = downloads + "\\wshom.ocx";
    ASSERT_TRUE(CopyFileA((SystemFolder() + "\\stdole2.tlb").c_str(), planted.c_str(), FALSE))
        << "error " << GetLastError();
    char previous_folder[MAX_PATH] = {};
    ASSERT_NE(0u, GetCurrentDirectoryA(MAX_PATH, previous_folder));
    ASSERT_TRUE(SetCurrentDirectoryA(downloads.c_str()));

    const struct Case {
        const char* class_name;
        std::string type_library;
        bool expected;
        const wchar_t* member;
    } cases[] = {
        {"WshShell", "wshom.ocx", true, L"CreateShortcut"},
        {"WshShell", SystemFolder() + "\\wshom.ocx", true, L"CreateShortcut"},
        // Named with its folder, the planted file is read: it holds the
        // standard font class, and no shell.
        {"StdFont", planted, true, L"Name"},
        {"WshShell", planted, false, nullptr},
        {"WshShell", ".\\wshom.ocx", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.class_name) + " in " + c.type_library);
        ObjectVariable object;
        EXPECT_EQ(c.expected, CreateObject(object, c.class_name, c.type_library));
        if (c.member) {
            ASSERT_FALSE(object.IsEmpty());
            EXPECT_TRUE(HasMember(object, c.member));
        }
    }

    // Restores the current folder and removes the planted file and its folder, so later tests do
    // not see them.
    SetCurrentDirectoryA(previous_folder);
    DeleteFileA(planted.c_str());
    RemoveDirectoryA(downloads.c_str());
}

// The instantiator is a plain function pointer and cannot capture anything, so the object it hands
// out is passed through this global.
RecordingObject* g_made = nullptr;

HRESULT MakeRecordingObject(REFCLSID, IDispatch** created) {
    // Adds the reference that the created pointer passes to the caller, as CoCreateInstance would.
    g_made->AddRef();
    *created = g_made;
    return S_OK;
}

TEST(CreateObject, MakesItsObjectThroughTheInstantiatorInPlace) {
    RecordingObject made;
    g_made = &made;
    // ReplaceObjectInstantiator returns the instantiator it replaces.
    const ObjectInstantiator original = ReplaceObjectInstantiator(MakeRecordingObject);
    ASSERT_NE(nullptr, original);
    {
        ObjectVariable object;
        EXPECT_TRUE(CreateObject(object, "WshShell", "wshom.ocx"));
        EXPECT_EQ(static_cast<IDispatch*>(&made), object.get());
        EXPECT_EQ(2u, made.references);
    }
    EXPECT_EQ(1u, made.references);
    EXPECT_EQ(MakeRecordingObject, ReplaceObjectInstantiator(nullptr));
    // The first reset returned the test's function. This second one returns the default, which
    // shows the first reset restored it.
    EXPECT_EQ(original, ReplaceObjectInstantiator(nullptr)) << "null puts CoCreateInstance back";
    g_made = nullptr;

    ObjectVariable shell;
    // With the default back in place, CreateObject makes the real shell again.
    ASSERT_TRUE(CreateObject(shell, "WshShell", "wshom.ocx"));
    EXPECT_TRUE(HasMember(shell, L"CreateShortcut"));
}

TEST(CreateObject, FailsQuietlyOutsideAnApartment) {
    bool created = true;
    bool empty = false;
    HRESULT outcome = S_OK;
    // A new std::thread has not joined a COM apartment. The results are captured by reference and
    // checked after join.
    std::thread worker([&] {
        ObjectVariable object;
        created = CreateObject(object, "WshShell", "wshom.ocx", &outcome);
        empty = object.IsEmpty();
    });
    worker.join();
    EXPECT_FALSE(created);
    EXPECT_TRUE(empty);
    // The class is found; making it is what failed.
    EXPECT_EQ(CO_E_NOTINITIALIZED, outcome) << std::hex << "0x" << outcome;
}

TEST(WshShell, ShortcutObjectReceivesConvertedValues) {
    ObjectVariable shell;
    ASSERT_TRUE(CreateObject(shell, "WshShell", "wshom.ocx"));
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    const std::string path = std::string(temp) + "automation-never-saved.lnk";
    // Deletes any leftover file, so the final IsFile check shows the shortcut object wrote
    // nothing.
    DeleteFileA(path.c_str());

    // CreateShortcut needs its path argument; without it the call fails and gives no object.
    EXPECT_TRUE(CallMethod(shell, "CreateShortcut").IsEmpty()) << "without its argument";
    EXPECT_TRUE(CallMethod(shell, "NoSuchMethod", {path}).IsEmpty());
    const ObjectVariable shortcut = CallMethod(shell, "CreateShortcut", {path});
    ASSERT_FALSE(shortcut.IsEmpty());

    EXPECT_TRUE(SetProperty(shortcut, "Arguments", std::string("\xD6\xD0\xCE\xC4 \x95\\")));
    // The text set as ANSI is read back as wide text through the shortcut's own IDispatch, which
    // checks the conversion end to end.
    EXPECT_EQ(L"\u4E2D\u6587 \u661E", ReadText(shortcut.get(), L"Arguments"));
    EXPECT_TRUE(SetProperty(shortcut, "WorkingDirectory", std::string()));
    EXPECT_EQ(L"", ReadText(shortcut.get(), L"WorkingDirectory"));
    EXPECT_TRUE(SetProperty(shortcut, "WindowStyle", std::int32_t{7}));
    EXPECT_EQ(7, ReadNumber(shortcut.get(), L"WindowStyle"));
    EXPECT_FALSE(SetProperty(shortcut, "NoSuchProperty", std::string("x")));
    // The shell object has no TargetPath, so the name lookup fails.
    EXPECT_FALSE(SetProperty(shell, "TargetPath", std::string("x"))) << "the shell object has no such property";

    EXPECT_FALSE(test::IsFile(path)) << "nothing is written before Save";
}

}  // namespace
}  // namespace pemrix::win
