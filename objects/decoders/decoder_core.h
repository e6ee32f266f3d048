#pragma once

// What the GIF and JPEG decoders need of their surroundings, kept free of the
// platform so that the decoders also build natively and can be fuzzed: bytes
// come from a memory block or from the host's reader, memory from the host's
// allocator, and messages go back to the host.

#include <cstddef>
#include <cstdint>

constexpr int DECODER_BUFFER = 300;  // file bytes read at a time, and the push-back depth

class DecoderHost {
public:
    virtual ~DecoderHost() = default;
    // File mode: up to n bytes into buffer; the count read (0 at the end), -1 on a read error.
    virtual int Read(uint8_t* buffer, int n) = 0;
    // File mode: continues at byte offset pos of the file; false when the seek fails.
    virtual bool Seek(int64_t pos) = 0;
    // Memory for DIBs, canvases and tables; null when there is none.
    virtual void* Alloc(size_t bytes) = 0;
    virtual void Free(void* block) = 0;
    // A failure the caller reports with its message number and routine name.
    virtual void Report(int number, const char* routine) = 0;
    // The GIF read was aborted at bytePos: the box and the debug text.
    virtual void GifAborted(long bytePos) = 0;
    // The control's background colour (red + green * 256 + blue * 65536).
    virtual uint32_t BackgroundColour() = 0;
};

// Message numbers the decoders report (the control's own table).
enum DecoderMessage {
    DMSG_FILE_OPEN = 28,
    DMSG_FILE_READ = 29,
    DMSG_FILE_SEEK = 30,
    DMSG_BUFFER_LOCK = 50,
    DMSG_CHAR_STACK = 102,
    DMSG_OUT_OF_MEMORY = 108,
    DMSG_INVALID_JPEG = 137,
    DMSG_JPEG_HUFFMAN_TABLES = 138,
    DMSG_JPEG_RESTART = 139,
    DMSG_JPEG_SYMBOL = 140,
};

// The byte source both decoders share: a memory block or the host's file,
// buffered, with a push-back stack.
struct ByteSource {
    DecoderHost* host = nullptr;
    bool fromFile = false;
    const uint8_t* memData = nullptr;
    int64_t memSize = 0, memPos = 0;
    uint8_t fileBuffer[DECODER_BUFFER];
    int bufferCount = 0, bufferPos = 0;
    uint8_t curByte = 0;
    uint16_t curWord = 0;
    uint8_t pushStack[DECODER_BUFFER];
    int pushCount = 0;
    bool endOfData = false;
    bool readError = false;
    int64_t bytePos = 0;

    // The next byte in curByte (and the result); 0 with endOfData at the end.
    int GetChar(const char* routine);
    bool PushChar(const char* routine);
    // n bytes into buffer (null: skipped); false when the source ends first.
    bool ReadBytes(int64_t n, uint8_t* buffer, const char* routine);
    // Big-endian 16-bit word into curWord; false at the end.
    bool ReadWord(const char* routine);
    // Drops buffered and pushed-back bytes and continues n bytes after bytePos.
    bool SkipBytes(int64_t n, const char* routine);
};

// DIB header fields, little-endian, into the first 40 bytes of block.
void PutDibHeader(uint8_t* block, int32_t width, int32_t height, int bitCount, uint32_t imageBytes, uint32_t coloursUsed);
