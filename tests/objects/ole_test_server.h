#pragma once

// The tests' own OLE object server: one class, registered in the test
// prefix's registry and with the test thread's class table, whose objects
// record what the container asks of them.

#include <ole2.h>
#include <windows.h>

#include <string>
#include <vector>

constexpr const char* TEST_OLE_PROGID = "VyrOleTest.Object";
constexpr const char* TEST_OLE_DISPLAY_NAME = "Vyr Ole Test Object";
constexpr const char* TEST_OLE_SERVER_PATH = "C:\\vyrtest\\bin\\vyrolesrv.exe";
constexpr const char* TEST_OLE_EXTENSION = ".vyrtest";
// A second class whose server path merely ends in the first one's file name.
constexpr const char* TEST_OLE_DECOY_PROGID = "VyrOleTest.Decoy";
constexpr const char* TEST_OLE_DECOY_SERVER_PATH = "C:\\vyrtest\\bin\\xvyrolesrv.exe";
// The stream the objects save their payload in.
constexpr const wchar_t* TEST_OLE_PAYLOAD_STREAM = L"VyrPayload";

struct OleServerLog {
    std::vector<std::string> calls;  // method names, with arguments where they matter
    std::string initNewStorage;      // the storage name InitNew saw
    std::string payloadToSave = "payload-1";
    std::string savedPayload;   // what the last Save wrote
    std::string loadedPayload;  // what the last Load read
    std::string ole10Native;    // the bytes of "\1Ole10Native" that Load found, if any
    std::string loadedFile;     // IPersistFile::Load
    std::vector<LONG> verbs;
    std::vector<HWND> verbWindows;
    int getDataRequests = 0;
    int liveObjects = 0;
    bool failActivation = false;  // DoVerb(OLEIVERB_INPLACEACTIVATE) fails
    bool control = false;         // new objects are controls with an in-place window
    RECT activationPosition{};
    RECT activationClip{};
    HWND activationFrameWindow = nullptr;
    std::vector<std::pair<long, std::string>> ambients;  // dispid and "vt:value"
    IOleObject* lastObject = nullptr;                    // no reference held
    IOleClientSite* lastSite = nullptr;                  // no reference held

    int CountOf(const std::string& call) const;
    void Clear();
};

OleServerLog& TestOleServerLog();

// Registry keys and the class object; each returns false when a step failed.
bool RegisterTestOleServer();
void UnregisterTestOleServer();

// A data object as the server puts its object on the clipboard: "Embed
// Source" (the object's storage holding payload), "Object Descriptor",
// "OwnerLink" (class, document, item) and its metafile presentation.
IDataObject* NewTestClipboardObject(const std::string& payload, const std::string& document, const std::string& item);

// The test server's class id.
const CLSID& TestOleClassId();
