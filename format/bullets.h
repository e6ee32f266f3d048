#pragma once

// Bullets and numbering: a fixed table of BULLET_TABLE_SIZE entries with a
// find-or-add rule.  Bullet id 0 means no bullet; new entries start as a copy
// of entry 0.

#include <cstddef>
#include <cstdint>

#include "foundation/vyr.h"

struct InstanceRecord;

constexpr int BULLET_TABLE_SIZE = 50;

constexpr int BULLET_FONT_TEXT = 0;
constexpr int BULLET_FONT_SYMBOL = 1;
constexpr int BULLET_FONT_WINGDINGS = 2;

// The bullet types BULLET_DOT .. BULLET_6 and the numbering styles NUMBER_...
// are the hosts' as well: they live in the public header.
constexpr int BULLET_TYPE_COUNT = 7;
constexpr uint8_t BULLET_CHAR_DOT = 183;

// BulletEntry::flags.
constexpr int BULLET_FLAG_NO_NUMBER = 0x1;  // shows no number and is not counted

constexpr int BULLET_LEVEL_OF_BULLETS = 11;
constexpr int BULLET_MAX_LEVEL = 10;
constexpr int BULLET_INDENT = 360;  // twips of the hanging indent a bullet brings

// One bullet or numbering format; the native format stores it raw.
#pragma pack(push, 1)
struct BulletEntry {
    int32_t isBullet;
    int32_t flags;
    int32_t start;
    int32_t level;
    int32_t numberType;
    int32_t bulletFont;
    uint8_t bulletChar;
    uint8_t textBefore;
    uint8_t textAfter;
    uint8_t reserved[28];
};
#pragma pack(pop)
static_assert(sizeof(BulletEntry) == 55, "BulletEntry is stored raw");
static_assert(offsetof(BulletEntry, flags) == 4 && offsetof(BulletEntry, start) == 8 &&
                  offsetof(BulletEntry, level) == 12 && offsetof(BulletEntry, numberType) == 16 &&
                  offsetof(BulletEntry, bulletFont) == 20 && offsetof(BulletEntry, bulletChar) == 24 &&
                  offsetof(BulletEntry, textBefore) == 25 && offsetof(BulletEntry, textAfter) == 26 &&
                  offsetof(BulletEntry, reserved) == 27,
              "BulletEntry layout");

// The character and font of a bullet type (any type outside 0..6 is the dot).
struct BulletGlyph {
    uint8_t bulletChar;
    int bulletFont;
};
BulletGlyph BulletGlyphOf(int type);

// Entries counted in use, never more than the table holds.
int BulletsInUse(const InstanceRecord* rec);
// Id of an entry equal to this one, or of the new copy; the hint when the
// table is full and nothing can be reclaimed (message 135).
int FindOrAddBulletId(InstanceRecord* rec, int hint, const BulletEntry* entry);
// The id of the entry for a bullet type or numbering parameters.
int CreateBulletId(InstanceRecord* rec, int isBullet, int start, int level, int type);
int SetBullets(InstanceRecord* rec, int on, int isBullet, int start, int level, int type, int repaint);
// Stores count records of a stream into the table: at most BULLET_TABLE_SIZE
// are kept, the rest are passed over.  The number kept.
int LoadBulletRecords(InstanceRecord* rec, const BulletEntry* records, int count);
