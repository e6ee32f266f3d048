/*
 * Feeds the decoders single bytes from a memory block or the host's file and writes DIB headers.
 * Every read goes through GetChar, which takes pushed-back bytes first, and bytePos counts the
 * bytes consumed less those pushed back.
 */
#include "objects/decoders/decoder_core.h"

#include <cstring>

int ByteSource::GetChar(const char* routine) {
    if (pushCount > 0) {
        curByte = pushStack[--pushCount];
        ++bytePos;
        return curByte;
    }
    if (!fromFile) {
        if (memPos >= memSize) {
            endOfData = true;
            curByte = 0;
            return 0;
        }
        curByte = memData[memPos++];
        ++bytePos;
        return curByte;
    }
    if (bufferPos >= bufferCount) {
        // Once the end was seen, the host is not asked again.
        if (endOfData) return curByte = 0;
        int got = host->Read(fileBuffer, DECODER_BUFFER);
        if (got < 0) {
            // A read error is reported once and then treated as the end of the data.
            if (!readError) host->Report(DMSG_FILE_READ, routine);
            readError = true;
            got = 0;
        }
        if (got > DECODER_BUFFER) got = DECODER_BUFFER;
        bufferCount = got;
        bufferPos = 0;
        if (got == 0) {
            endOfData = true;
            curByte = 0;
            return 0;
        }
    }
    curByte = fileBuffer[bufferPos++];
    ++bytePos;
    return curByte;
}

// Puts curByte back, so it must follow the read it undoes. After two reads bytePos is 2; a push
// makes it 1, and the next GetChar returns the second byte again.
bool ByteSource::PushChar(const char* routine) {
    if (pushCount >= DECODER_BUFFER) {
        host->Report(DMSG_CHAR_STACK, routine);
        return false;
    }
    pushStack[pushCount++] = curByte;
    --bytePos;
    return true;
}

// On failure the bytes before the end are already in buffer.
bool ByteSource::ReadBytes(int64_t n, uint8_t* buffer, const char* routine) {
    for (int64_t i = 0; i < n; ++i) {
        GetChar(routine);
        if (endOfData) return false;
        if (buffer) buffer[i] = curByte;
    }
    return true;
}

bool ByteSource::ReadWord(const char* routine) {
    int hi = GetChar(routine);
    int lo = GetChar(routine);
    if (endOfData) return false;
    // The bytes 0x12 and 0x34 give 0x1234.
    curWord = uint16_t(hi << 8 | lo);
    return true;
}

bool ByteSource::SkipBytes(int64_t n, const char* routine) {
    if (n < 0) return false;
    // Counted from bytePos, because the file itself has been read ahead: with 300 bytes buffered
    // and 20 consumed, skipping 50 seeks to 70.
    int64_t target = bytePos + n;
    pushCount = 0;
    if (!fromFile) {
        // memPos counts bytes taken from the block; bytePos excludes pushed-back ones.
        if (target > memSize) {
            memPos = memSize;
            bytePos = memSize;
            endOfData = true;
            return false;
        }
        memPos = target;
        bytePos = target;
        return true;
    }
    bufferCount = bufferPos = 0;
    if (!host->Seek(target)) {
        host->Report(DMSG_FILE_SEEK, routine);
        endOfData = true;
        return false;
    }
    bytePos = target;
    (void)routine;
    return true;
}

// Writes the low byte first whatever the machine's order: 0x01020304 is stored as 04 03 02 01.
static void Put32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

void PutDibHeader(uint8_t* block, int32_t width, int32_t height, int bitCount, uint32_t imageBytes, uint32_t coloursUsed) {
    // Fields not set below stay 0, among them the compression, which means uncompressed. A
    // negative height keeps its bit pattern through the cast.
    memset(block, 0, 40);
    Put32(block, 40);
    Put32(block + 4, uint32_t(width));
    Put32(block + 8, uint32_t(height));
    block[12] = 1;
    block[14] = uint8_t(bitCount);
    Put32(block + 20, imageBytes);
    Put32(block + 32, coloursUsed);
}
