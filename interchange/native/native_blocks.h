#pragma once

// The byte layout of the native document stream: the records that are built
// field by field, the markers, and the stream and byte-transfer helpers that
// the reader, the writer and the drivers share.

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>

struct InstanceRecord;

constexpr int NATIVE_VERSION = 25;
constexpr uint8_t NATIVE_BLOCK_MARK = 0xBF;
constexpr uint8_t NATIVE_OLD_FONT_MARK = 0xBE;
constexpr uint8_t NATIVE_TRAILER_MARK = 0xBA;
constexpr uint8_t FILE_INFO_SIG2 = 0x28;
constexpr char NATIVE_SIGNATURE_LINE[] = "~`!@#$%^&*()-+|=-VyCfMt";
constexpr int NATIVE_SIGNATURE_LEN = 23;
// The trailer marker and the record end every stream.
constexpr int NATIVE_TRAILER_BYTES = 1 + 602;
// Pieces of the text part; a stored line and its line end fit one.
constexpr int TEXT_PIECE_MAX = 300;
constexpr int NATIVE_FONT_LIMIT = 450;
constexpr int NATIVE_FILE_NAME_MAX = 130;

#pragma pack(push, 1)
struct NativeFontRecord {
    uint32_t style;
    int32_t pointSize;
    char typeFace[31];
    uint8_t family;
    int32_t pictKind;
    uint32_t textColor;
    int32_t origWidth;
    int32_t origHeight;
    int32_t oleType;
    int32_t oleDataSize;
    uint32_t backColor;
    int32_t fieldId;
    int32_t vertAlign;
    int32_t charAuxId;
    int32_t charStyleId;
    int32_t paraStyleId;
    int32_t linkNameLength;
    int32_t frameType;
    int32_t frameIndex;
    int32_t charSpacing;
    uint8_t reserved[16];
};
struct LegacyFontRecord {
    uint8_t style;
    int16_t pointSize;
    char typeFace[31];
};
struct NativeParaRecord {
    int32_t leftIndent;
    int32_t rightIndent;
    int32_t firstIndent;
    uint32_t flags;
    int32_t tabId;
    int32_t bulletId;
    int32_t shading;
    uint32_t pflags;
    int32_t spaceBefore;
    int32_t spaceAfter;
    int32_t spaceBetween;
    int32_t auxId;
    int32_t styleId;
    uint32_t bkColor;
    uint8_t reserved[16];
};
struct LegacyParaRecord {
    int32_t leftIndent;
    int32_t rightIndent;
    uint32_t flags;
    uint8_t skipped[20];
};
struct NativeTagRecord {
    int32_t inUse;
    int32_t nameRef;
    int32_t type;
    int32_t extraRef;
    int32_t auxTextRef;
    int32_t auxValue;
    int32_t next;
};
struct FileInfoLayout {
    uint8_t sig1;
    uint8_t sig2;
    uint8_t version;
    int32_t paperHeight;
    int32_t paperWidth;
    int32_t paperSize;
    int32_t orientation;
    uint8_t reserved[583];
};
#pragma pack(pop)

static_assert(sizeof(NativeFontRecord) == 120 && offsetof(NativeFontRecord, family) == 39 &&
                  offsetof(NativeFontRecord, pictKind) == 40 && offsetof(NativeFontRecord, backColor) == 64 &&
                  offsetof(NativeFontRecord, linkNameLength) == 88 && offsetof(NativeFontRecord, charSpacing) == 100,
              "NativeFontRecord layout");
static_assert(sizeof(LegacyFontRecord) == 34, "LegacyFontRecord layout");
static_assert(sizeof(NativeParaRecord) == 72 && offsetof(NativeParaRecord, styleId) == 48 &&
                  offsetof(NativeParaRecord, bkColor) == 52,
              "NativeParaRecord layout");
static_assert(sizeof(LegacyParaRecord) == 32, "LegacyParaRecord layout");
static_assert(sizeof(NativeTagRecord) == 28, "NativeTagRecord layout");
static_assert(sizeof(FileInfoLayout) == 602 && offsetof(FileInfoLayout, paperHeight) == 3 &&
                  offsetof(FileInfoLayout, orientation) == 15,
              "FileInfo layout");

// A stream being read: an open file or a block of bytes.  Reads never pass
// `limit`, the end of the data that may be read (the start of the trailer for
// a native body).
struct NativeSource {
    HANDLE file = INVALID_HANDLE_VALUE;
    const uint8_t* data = nullptr;
    long long size = 0;   // bytes of the whole stream
    long long pos = 0;
    long long limit = 0;
    bool failed = false;  // an I/O error
    // File mode reads through this buffer.
    uint8_t buffer[4096];
    long long bufStart = 0;
    int bufLen = 0;

    int Peek(int ahead = 0);  // -1 past the limit
    bool Read(void* dest, long long n);
    bool Skip(long long n);
    bool ReadI32(int32_t* v) { return Read(v, 4); }
    long long Left() const { return limit - pos; }
};

// A stream being written: a file, or bytes gathered in memory.
struct NativeSink {
    HANDLE file = INVALID_HANDLE_VALUE;
    std::string* out = nullptr;
    long long written = 0;
    bool failed = false;
    bool Write(const void* data, long long n);
    bool WriteI32(int32_t v) { return Write(&v, 4); }
    bool WriteByte(uint8_t v) { return Write(&v, 1); }
};

// Test seams of the file and buffer paths: each counts down and fails its operation at 0
// (-1 switches it off).  `gNativeShortWriteAt`: the write that passes this
// many bytes of the file in total writes short.
struct NativeIoFaults {
    int failCreate = -1;
    long long shortWriteAt = -1;
    int failMove = -1;
    int failBufferAlloc = -1;  // the block a save to memory writes into
    int failFileRead = -1;     // the reads of a file, each of up to 4096 bytes
};
extern NativeIoFaults gNativeIoFaults;
bool FaultFires(int* counter);

// The trailer of the stream's last 602 bytes; 1 when it starts 0xBA 0x28.
// The control's FileInfo takes it (preset 0xBA 0x28 version 0 otherwise).
int ReadFileInfoFrom(InstanceRecord* rec, NativeSource& src);
void PresetFileInfo(InstanceRecord* rec);

// The body from the source's position (just after the signature line) to the
// trailer; the text part is already in the line store.  0 only when a text
// font cannot be created.
int ReadNativeBody(InstanceRecord* rec, NativeSource& src);
// The body and trailer.  0 after message 126.
int WriteNativeBody(InstanceRecord* rec, NativeSink& sink);
// Upper bound of what WriteNativeBody writes, summed in 64 bits.
long long NativeBodySize(InstanceRecord* rec);
// Checks that every line can come back from the text part: not over 300
// characters, no CR or LF in it, not equal to the signature.
bool NativeTextStorable(InstanceRecord* rec);
