/*
 * VYR32.DLL public interface: the exported functions, the window class and
 * the numbers and records a host program sees.
 *
 * Every export uses the WINAPI (stdcall) convention and is exported by its
 * plain, undecorated name.  Hosts link the import library libvyr32.dll.a or
 * resolve the names with GetProcAddress.
 */
#ifndef VYR_H
#define VYR_H

#include <windows.h>
#include <custcntl.h>

#ifdef __cplusplus
extern "C" {
#endif

#define VYR_CLASS_NAME "Vyr32Class"
#define VYR_DATA_VERSION 101

/* Window style bits of a control (the low word of the window style). */
#define VYR_WORD_WRAP     0x0001
#define VYR_PRINT_VIEW    0x0002
#define VYR_HSCROLL       0x0004
#define VYR_VSCROLL       0x0008
#define VYR_SHOW_STATUS   0x0010
#define VYR_SHOW_RULER    0x0020
#define VYR_BORDER_MARGIN 0x0040
#define VYR_OUTPUT_RTF    0x0080
#define VYR_USE_PARAMS    0x0100 /* the creation parameter points to a CreateParams */
#define VYR_READ_ONLY     0x0200
#define VYR_PAGE_MODE     0x0400
#define VYR_SHOW_TOOLBAR  0x0800
#define VYR_INVISIBLE     0x1000
#define VYR_FITTED_VIEW   0x2000

/* The creation record a host passes to CreateVyrWindow: 280 bytes, natural
   alignment.  hwndOut and ready are written back at the end of creation. */
typedef struct CreateParams {
    int createX;
    int createY;
    int createWidth;
    int createHeight;
    int maxLinesLimit;     /* 0 = no limit */
    int wordWrap;          /* 0 = text mode: every line ends in an implicit CR LF */
    int printView;
    int pageMode;
    int fittedView;
    int showStatus;
    int showMenu;
    int showHorzScrollBar;
    int showVertScrollBar;
    int showRuler;
    int showToolBar;
    int userCanClose;
    int borderMargin;
    int readOnly;
    int initialLine;       /* 1-based line of the caret after creation */
    char inputType;        /* 'F' file, 'B' memory block */
    char fileName[131];
    HGLOBAL bufferHandle;
    int bufferLength;
    char lineDelimiter;    /* plain text in a memory block; CR by default */
    char reserved[3];
    int outputFormat;      /* 0 native, 1 text, 2 text with line breaks, 3 RTF, 4 as read */
    HINSTANCE hInstance;
    HWND hwndParent;
    HWND hwndOut;
    DWORD windowStyle;
    char defaultTypeface[28];
    int defaultPointSize;
    int ready;
    int modifyCount;       /* inside the control: the document's modification counter */
} CreateParams;

/* Notifications to the host.  Unless noted, wParam is the control window
   and lParam 0.  They go to the message callback when one is registered,
   else to the VBX callback, else to the parent window. */
#define NOTIFY_CLOSING          2724 /* the control is being closed */
#define NOTIFY_MODIFIED         2725 /* first change since the modification count was reset; EN_CHANGE follows */
#define NOTIFY_HYPERLINK        2726 /* lParam: the HypertextNotice of the activated link */
#define NOTIFY_MERGE_FIELD      2727 /* lParam: the field name; result: its text or 0 */
#define NOTIFY_DISCARDED        2728 /* the user declined to save the modified document */
#define NOTIFY_TOOLBAR_UPDATE   2729 /* the tool bar is about to be refreshed */
#define NOTIFY_STATUS_UPDATE    2730 /* the status changed and no status ribbon shows it */
#define NOTIFY_AFTER_EVENT      2731 /* wParam: the event kind 1-4, lParam: its value */
#define NOTIFY_BEFORE_EVENT     2732 /* wParam: the event code 1-14, lParam: its value; veto with VyrIgnoreCommand */
#define NOTIFY_PICTURE_REQUEST  2733 /* lParam: the file name; result: a picture or 0 */
#define NOTIFY_RESIZED          2734 /* the text area changed size in HTML editing mode */
#define NOTIFY_PICTURE_INSERTED 2735 /* lParam: the font id of the picture the host supplied */

/* Event codes of NOTIFY_BEFORE_EVENT (1-14) and kinds of NOTIFY_AFTER_EVENT (1-4). */
#define VYR_EVENT_COMMAND     1  /* command identifier */
#define VYR_EVENT_VSCROLL     2  /* scroll request */
#define VYR_EVENT_HSCROLL     3  /* scroll request */
#define VYR_EVENT_CHAR        4  /* character code */
#define VYR_EVENT_LBUTTONDOWN 5  /* mouse position (lParam of the message) */
#define VYR_EVENT_RBUTTONDOWN 6
#define VYR_EVENT_LBUTTONUP   7
#define VYR_EVENT_RBUTTONUP   8
#define VYR_EVENT_LBUTTONDBLCLK 9
#define VYR_EVENT_RBUTTONDBLCLK 10
#define VYR_EVENT_SIZE        11 /* new size */
#define VYR_EVENT_SETFOCUS    12 /* window that lost the focus */
#define VYR_EVENT_KILLFOCUS   13 /* window that gets the focus */
#define VYR_EVENT_MOUSEMOVE   14 /* mouse position */

/* Posted to a control only to make its after-message work run. */
#define WM_CTL_WAKEUP (WM_USER + 10)

/* Host callbacks.  The message and VBX callbacks receive every notification
   in place of the parent window; the print callback serves merge printing. */
typedef LRESULT(CALLBACK* VyrNotifyCallback)(HWND control, UINT message, WPARAM wParam, LPARAM lParam);
typedef void(CALLBACK* VyrPrintCallback)(HWND caller, HWND control);

/* Character style bits of a format (VyrCreateFont's styleBits); documents
   store them as they are. */
#define CSTYLE_UNDERLINE        0x0001u
#define CSTYLE_BOLD             0x0002u
#define CSTYLE_ITALIC           0x0004u
#define CSTYLE_STRIKE           0x0008u
#define CSTYLE_SUPERSCRIPT      0x0010u
#define CSTYLE_SUBSCRIPT        0x0020u
#define CSTYLE_HIDDEN           0x0040u
#define CSTYLE_PICTURE          0x0080u /* the entry is a picture, control or object */
#define CSTYLE_DOUBLE_UNDERLINE 0x0100u
#define CSTYLE_PROTECT          0x0200u
#define CSTYLE_FNOTE_REF        0x0400u /* first character of a footnote mark */
#define CSTYLE_FNOTE_TEXT       0x0800u
#define CSTYLE_FNOTE_REST       0x1000u /* further characters of a footnote mark */
#define CSTYLE_BOXED            0x2000u
#define CSTYLE_HYPERLINK        0x4000u
#define CSTYLE_NORMAL_MASK      0x013Fu /* the bits "normal characters" clears */
#define CSTYLE_FNOTE_MASK       0x1C00u

/* Field kinds of a format (VyrCreateFont's fieldId). */
#define FIELD_NONE          0
#define FIELD_PAGE          1
#define FIELD_FORM_TEXT     2
#define FIELD_FORM_CHECKBOX 3
#define FIELD_FORM_DROPDOWN 4
#define FIELD_NUMPAGES      5
#define FIELD_CODE          6
#define FIELD_RESULT        7

/* Font ids a host may name: 0 .. VYR_MAX_FONT_IDS - 1. */
#define VYR_MAX_FONT_IDS 450

/* The collector that VyrEnumFonts fills, passed as the enumeration's lParam:
   9,390 bytes, packed.  collectMode 0 reports the first font enumerated and
   stops; otherwise collectFaces 1 gathers distinct face names (at most 300,
   each cut to 30 characters) and 0 distinct cell heights (at most 16). */
#pragma pack(push, 1)
typedef struct FontEnumBuffer {
    int collectMode;
    int collectFaces;
    int found;                 /* 1 when a font was enumerated */
    unsigned char charSet;     /* of the last font enumerated; 2 for "Symbol" */
    unsigned char pitchFamily;
    int faceCount;
    char faces[300][31];
    int sizeCount;
    int heights[16];
    int scalable;              /* 1 when the last font is not a raster font */
} FontEnumBuffer;
#pragma pack(pop)

/* Save formats (CreateParams.outputFormat, VyrSetOutputFormat) */
#define VYR_FORMAT_NATIVE    0
#define VYR_FORMAT_TEXT      1
#define VYR_FORMAT_TEXT_CRLF 2
#define VYR_FORMAT_RTF       3
#define VYR_FORMAT_AS_READ   4

/* Lifetime */
int WINAPI WEP(int exitCode);
int WINAPI LoadVyrControl(void);
int WINAPI VyrDataVersion(void);

/* Creating and closing controls.  CreateVyrWindow writes hwndOut and ready
   back into the host's record.  VyrCreateWindowAlt's style 0 means 0x0879.
   A host window of another class passes every message to VbxProcessMessage
   first and handles it itself when *handled is 0. */
HWND WINAPI CreateVyrWindow(CreateParams* params);
HWND WINAPI VyrCreateWindowAlt(int x, int y, int width, int height, int child, HWND parent, DWORD style);
LRESULT WINAPI VbxProcessMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, int* handled);
int WINAPI CloseVyr(HWND window, int saveSilently);

/* Flag words: with a null window the process defaults that new controls copy.
   The result is the whole word after the change. */
DWORD WINAPI VyrSetFlags(HWND window, int set, DWORD bits);
DWORD WINAPI VyrSetFlags2(HWND window, int set, DWORD bits);
DWORD WINAPI VyrOverrideStyles(DWORD styleBits); /* returns the previous override */

/* View and editing state */
HDC WINAPI VyrGetBufferDC(HWND window);
int WINAPI VyrGetCaretPos(HWND window); /* -1 when the window is no control */
int WINAPI VyrSetDefTabWidth(HWND window, int widthTwips, int repaint);
int WINAPI VyrSetDefTextColor(HWND window, COLORREF color, int repaint);
int WINAPI VyrSetBorderColor(HWND window, COLORREF color);
int WINAPI VyrSetAppMemory(HWND window, int size);
void* WINAPI VyrGetAppMemory(HWND window);
int WINAPI VyrRewrap(HWND window);
int WINAPI VyrScrLineHeight(HWND window, int line);
int WINAPI VyrEnableRefresh(HWND window, int enable);
int WINAPI VyrGetReadOnly(HWND window);
int WINAPI VyrSetReadOnly(HWND window, int readOnly);
int WINAPI VyrSetModify(HWND window, int modified);
int WINAPI VyrSetOutputFormat(HWND window, int format);
int WINAPI VyrSetWinBorder(HWND window, int border);
int WINAPI VyrSetWrapWidth(HWND window, int widthChars, int widthTwips, int repaint);

/* Documents by name and as memory blocks.  Names hold at most 130 characters;
   an empty name reads a new empty document.  SetVyrBuffer reads a block in
   any readable form (keep 1 hands it to the control); GetVyrBuffer returns a
   movable block in the output format, which the caller owns. */
int WINAPI ReadVyrFile(HWND window, LPCSTR fileName);
int WINAPI SaveVyrFile(HWND window, LPCSTR fileName);
int WINAPI SetVyrBuffer(HWND window, HGLOBAL block, int size, LPCSTR title, int keep);
HGLOBAL WINAPI GetVyrBuffer(HWND window, int* sizeOut);

/* Document information texts 0-9: title, subject, author, manager, company,
   operator, category, keywords, comment, doccomm.  The getter returns the
   length (0 when unset); a null buffer asks for the length only. */
int WINAPI VyrGetRtfDocInfo(HWND window, int index, LPSTR text);
int WINAPI VyrSetRtfDocInfo(HWND window, int index, LPCSTR text);

/* Sections and margins.  Margins, distances and column spaces are in twips;
   section -2 is the caret's and -1 (VyrSetMarginEx only) every section; a
   value below 0 leaves its field.  A section's margins are shrunk to leave at
   least 1 inch of text width and 0.5 inch of height at the next layout.
   columns <= 0 edits the caret's section in a dialog; restartPageNo <= 0
   numbers on (at most 32767).  VyrGetSeqSect gives the number of sections
   before the section in the document (-1 for a bad section). */
int WINAPI VyrSetMargin(HWND window, int left, int right, int top, int bottom, int repaint);
int WINAPI VyrSetMarginEx(HWND window, int section, int left, int right, int top, int bottom, int hdrDist,
                          int ftrDist, int repaint);
int WINAPI VyrGetMarginEx(HWND window, int section, int* left, int* right, int* top, int* bottom, int* hdrDist,
                          int* ftrDist);
int WINAPI VyrGetPageSect(HWND window, int page);
int WINAPI VyrSetSectOrient(HWND window, int orient, int repaint); /* 1 portrait, 2 landscape */
int WINAPI VyrSetSect(HWND window, int columns, int columnSpace, int newPage);
int WINAPI VyrSetSectEx(HWND window, int columns, int columnSpace, int newPage, int restartPageNo);
int WINAPI VyrGetSectInfo(HWND window, int* columns, int* columnSpace, int* newPage, int* restartPageNo);
int WINAPI VyrGetSeqSect(HWND window, int section);

/* First-page header (header 1) and footer (header 0) blocks of the caret's
   section, in page mode with word wrap; header/footer editing is switched on
   first.  With ask, the deletion is confirmed in a Yes/No box. */
int WINAPI VyrCreateFirstHdrFtr(HWND window, int header);
int WINAPI VyrDeleteFirstHdrFtr(HWND window, int header, int ask);
/* Window procedure and commands.  VyrCommand runs a command unless the
   menu state greys it (result 1 either way; 0 for a window that is no
   control).  VyrEnableSpeedKey switches the accelerator keys of one command
   600-799 on or off and returns the previous setting. */
LRESULT WINAPI VyrWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
int WINAPI VyrCommand(HWND window, int commandId);
int WINAPI VyrEnableSpeedKey(HWND window, int commandId, int enable);

/* Host integration */
int WINAPI VyrIgnoreCommand(HWND window); /* vetoes the event of the NOTIFY_BEFORE_EVENT in hand */
int WINAPI VyrRegisterMsgCallback(HWND window, VyrNotifyCallback callback);
int WINAPI VyrRegisterVbxCallback(HWND window, VyrNotifyCallback callback);
VyrNotifyCallback WINAPI VyrGetVbxCallback(HWND window);
int WINAPI VyrRegisterPrintCallback(VyrPrintCallback callback);
int WINAPI VyrSetParentPtr(HWND window, void* pointer);
void* WINAPI VyrGetParentPtr(HWND window);
int WINAPI VyrSetAccelHandle(HWND window, HACCEL accelerators); /* NULL: the built-in table */

/* Menu state of a command: MF_GRAYED (1) or 0, MF_CHECKED (8) or 0. */
int WINAPI VyrMenuEnable(HWND window, int commandId);
int WINAPI VyrMenuSelect(HWND window, int commandId);

/* Dialog-editor interface (the custom-control records of <custcntl.h>). */
UINT WINAPI CustomControlInfoA(LPCCINFOA info); /* NULL: the number of control types */
BOOL WINAPI CustomControlStyle(HWND parent, LPCCSTYLEA style);
INT WINAPI CustomControlSizeToText(DWORD style, DWORD extendedStyle, HFONT font, LPSTR text); /* -1 */
int WINAPI CtlStyle(void);
int WINAPI CtlInfo(void);
int WINAPI CtlFlags(void);

/* Fonts.  VyrCreateFont makes the format with exactly these properties and
   returns its id: fontId 0..449 puts it under that id, -1 takes a new id, or
   with reuse an existing equal format; -1 on failure.  VyrShrinkFontTable
   deletes the shared fonts that no format uses any more.  VyrEnumFonts is a
   font enumeration callback whose lParam is a FontEnumBuffer. */
int WINAPI VyrCreateFont(HWND window, int fontId, int reuse, LPCSTR face, int points, UINT styleBits,
                         COLORREF textColor, COLORREF backColor, int fieldId, int charAuxId);
int WINAPI VyrShrinkFontTable(void);
int WINAPI VyrEnumFonts(const LOGFONTA* logFont, const TEXTMETRICA* textMetric, DWORD fontType, LPARAM buffer);

/* Converts the letters of the selected text to upper (1) or lower (0) case;
   hidden and footnote text keep theirs.  0 under a multi-byte code page or
   without a selection. */
int WINAPI VyrSetTextCase(HWND window, int upper, int repaint);

/* Last message: textOut and extraOut receive at most 79 characters plus the
   terminator each; either may be NULL. */
int WINAPI VyrGetLastMessage(LPSTR textOut, LPSTR extraOut);
int WINAPI VyrResetLastMessage(void);

/* Global-memory handles.  A handle handed out holds exactly the bytes asked
   for and belongs to the host; the handle given to HandleToStr, and to the
   last chunk of HandleToStrInChunks, is freed.  Counts are cut to the block's
   size.  When memory cannot be had, a "Ran Out of Memory" box is shown. */
HGLOBAL WINAPI StrToHandle(LPCSTR source, long size);
/* offset 0 allocates a new handle of totalSize bytes (handle is ignored);
   later chunks are written into handle.  NULL when nothing is written. */
HGLOBAL WINAPI StrToHandleInChunks(LPCSTR source, long totalSize, HGLOBAL handle, long offset, long chunkLength);
int WINAPI HandleToStr(LPSTR destination, long size, HGLOBAL handle);
int WINAPI HandleToStrInChunks(LPSTR destination, long totalSize, HGLOBAL handle, long offset, long chunkLength);

/* Multi-byte strings of the system code page.  The split form is two arrays
   with one entry per character: the text array holds the second byte of a
   double-byte character or the single byte, the lead array the lead byte or
   0; both 0-terminated under a multi-byte code page.  A character code is
   lead * 256 + second byte, or the byte value. */
int WINAPI VyrMbcsLen(LPCSTR text);
int WINAPI VyrMbcsChar(LPCSTR text, int index);
int WINAPI VyrSplitMbcs(LPCSTR source, LPSTR textOut, LPSTR leadOut);
int WINAPI VyrMakeMbcs(LPSTR target, LPCSTR text, LPCSTR lead, int count);
LPSTR WINAPI VyrMbcsExt(LPCSTR fileName, LPSTR extOut);
LPSTR WINAPI VyrMbcsDir(LPCSTR fileName, LPSTR dirOut);

/* Paragraph flag bits (SetVyrParaFmt, VyrGetParaInfo, VyrCreateParaId). */
#define PFLAG_CENTER       0x0001u
#define PFLAG_RIGHT        0x0002u
#define PFLAG_DOUBLE_SPACE 0x0004u
#define PFLAG_BULLET       0x0008u /* bulleted or numbered: the bullet id is valid only with it */
#define PFLAG_BOX_TOP      0x0010u
#define PFLAG_BOX_BOTTOM   0x0020u
#define PFLAG_BOX_LEFT     0x0040u
#define PFLAG_BOX_RIGHT    0x0080u
#define PFLAG_BOX_DOUBLE   0x0100u
#define PFLAG_BOX_THICK    0x0200u
#define PFLAG_LEFT         0x0400u
#define PFLAG_JUSTIFY      0x0800u
#define PFLAG_HEADER       0x1000u
#define PFLAG_FOOTER       0x2000u
#define PFLAG_KEEP         0x4000u
#define PFLAG_KEEP_NEXT    0x8000u
#define PFLAG_ALIGN_MASK   0x0C03u
#define PFLAG_BOX_ALL      0x00F0u /* the four border sides */
#define PFLAG_BOX_MASK     0x03F0u
#define PFLAG_HDRFTR_MASK  0x3000u
#define PFLAG_NORMAL_CLEAR 0xC80Fu /* the bits ParaNormal clears */

/* Second paragraph flags (VyrSetPflags): a host sets and clears only the bits
   of PFLAG2_API_MASK. */
#define PFLAG2_FRAME_ANCHOR  0x0001u
#define PFLAG2_NO_WRAP       0x0010u
#define PFLAG2_WIDOW_ORPHAN  0x0020u
#define PFLAG2_API_MASK      0xFFF0u

/* Tab stops: kinds and leaders. */
#define TAB_LEFT    0
#define TAB_RIGHT   1
#define TAB_CENTER  2
#define TAB_DECIMAL 3
#define TAB_LEADER_NONE      0
#define TAB_LEADER_DOTS      1
#define TAB_LEADER_HYPHENS   2
#define TAB_LEADER_UNDERLINE 4
#define MAX_TAB_STOPS 20

/* One set of tab stops, 184 bytes (VyrCreateTabId).  count is 0..20; pos is
   in twips from the text column's left edge, ascending. */
typedef struct TabSet {
    int count;
    int pos[MAX_TAB_STOPS];
    int type[MAX_TAB_STOPS];
    unsigned char leader[MAX_TAB_STOPS];
} TabSet;

/* Bullet types (VyrCreateBulletId, VyrGetBulletInfo) and numbering styles. */
#define BULLET_DOT 0
#define BULLET_1   1
#define BULLET_2   2
#define BULLET_3   3
#define BULLET_4   4
#define BULLET_5   5
#define BULLET_6   6
#define NUMBER_DECIMAL       0
#define NUMBER_UPPER_LETTERS 1
#define NUMBER_LOWER_LETTERS 2

/* Style types (VyrEditStyle). */
#define STYLE_CHAR 1
#define STYLE_PARA 2

/* Character formatting: of the selection, or with no selection of the text
   typed next; while a style is edited, of that style.  Setters return 1, or
   0 when the window is no control or the text is protected. */
int WINAPI SetVyrCharStyle(HWND window, DWORD styleBits, int on, int repaint);
int WINAPI SetVyrFont(HWND window, LPCSTR face, int repaint);
int WINAPI SetVyrPointSize(HWND window, int points, int repaint);
int WINAPI SetVyrColor(HWND window, COLORREF color, int repaint);
int WINAPI SetVyrBkColor(HWND window, COLORREF color, int repaint);
int WINAPI VyrSetCharSpace(HWND window, int askDialog, int twips, int repaint);
int WINAPI VyrSetCharAuxId(HWND window, int auxId, int repaint);
int WINAPI SetVyrDefaultFont(HWND window, LPCSTR face, int points, DWORD styleBits, COLORREF textColor, int repaint);
int WINAPI VyrSetFontSpace(HWND window, int fontId, int twips, int repaint);
int WINAPI VyrGetFontSpace(HWND window, int fontId);
/* face receives at most 30 characters and the terminator (31 bytes); any
   out-pointer may be NULL. */
int WINAPI GetFontInfo(HWND window, int fontId, LPSTR face, int* points, DWORD* styleBits);
int WINAPI VyrGetFontStyleId(HWND window, int fontId); /* -1 for no control or no such format */
int WINAPI VyrGetTextColor(HWND window, int fontId, COLORREF* textColor, COLORREF* bkColor);
int WINAPI VyrGetFontAux1Id(HWND window, int fontId);
int WINAPI VyrSetNextFontAux1Id(HWND window, int value);
int WINAPI VyrGetCurFont(HWND window, int line, int column); /* line < 0: the cursor */
int WINAPI VyrGetEffectiveFont(HWND window);
int WINAPI VyrSetCharSet(HWND window, int charSet);

/* Paragraph formatting, of the selected paragraphs or the cursor's; word-wrap
   mode only (0, getters -1, without it). */
int WINAPI SetVyrParaFmt(HWND window, DWORD flagBits, int set, int repaint);
int WINAPI ParaLeftIndent(HWND window, int increase, int repaint);
int WINAPI ParaRightIndent(HWND window, int increase, int repaint);
int WINAPI ParaHangingIndent(HWND window, int increase, int repaint);
int WINAPI ParaIndentTwips(HWND window, int dLeft, int dRight, int dFirst, int repaint);
int WINAPI ParaNormal(HWND window, int repaint);
int WINAPI VyrSetParaShading(HWND window, int shading, int repaint);
int WINAPI VyrSetParaSpacing(HWND window, int before, int after, int between, int repaint);
int WINAPI VyrSetPflags(HWND window, DWORD bits, int set, int repaint);
int WINAPI VyrSetParaBkColor(HWND window, int askDialog, COLORREF color, int repaint);
/* firstLine < 0: the selected paragraphs; otherwise lines of the document. */
int WINAPI VyrSetParaAuxId(HWND window, int firstLine, int lastLine, int auxId);
int WINAPI VyrSetParaId(HWND window, int firstLine, int lastLine, int paraId);
/* lineOrId: a line (0 or more) or minus a paragraph id; any out-pointer may be NULL. */
int WINAPI VyrGetParaInfo(HWND window, int lineOrId, int* leftIndent, int* rightIndent, int* firstIndent, int* tabId,
                          int* styleId, int* auxId, int* shading, DWORD* pflags, int* spaceBefore, int* spaceAfter,
                          int* spaceBetween, DWORD* flags);
/* id < 0: any id (with reuse an equal record); the id, or -1. */
int WINAPI VyrCreateParaId(HWND window, int id, int reuse, int leftIndent, int rightIndent, int firstIndent,
                           int tabId, int styleId, int auxId, int shading, DWORD pflags, int spaceBefore,
                           int spaceAfter, int spaceBetween, DWORD flags);
int WINAPI VyrCreateParaIdEx(HWND window, int id, int reuse, int leftIndent, int rightIndent, int firstIndent,
                             int tabId, int styleId, int auxId, int shading, DWORD pflags, int spaceBefore,
                             int spaceAfter, int spaceBetween, DWORD flags, int bulletId, COLORREF bkColor);
int WINAPI VyrGetParaAux1Id(HWND window, int paraId);
int WINAPI VyrSetNextParaAux1Id(HWND window, int value);

/* Tab stops of the selected paragraphs.  A negative position asks in a dialog. */
int WINAPI VyrSetTab(HWND window, int type, int position, int leader, int repaint);
int WINAPI SetTab(HWND window, int type, int position, int repaint);
int WINAPI ClearTab(HWND window, int position, int repaint);
int WINAPI ClearAllTabs(HWND window, int repaint);
int WINAPI VyrCreateTabId(HWND window, const TabSet* tabSet); /* -1 for a NULL set or a count outside 0..20 */
/* The number of stops of the line's set (line < 0: the cursor's); index < 0
   asks for the count only; the leader comes back as 0..255. */
int WINAPI VyrGetTabStop(HWND window, int line, int index, int* position, int* type, int* leader);

/* Bullets and numbering. */
int WINAPI VyrSetBulletEx(HWND window, int on, int isBullet, int start, int level, int type, int repaint);
int WINAPI VyrSetBullet(HWND window, int on, int repaint);
int WINAPI VyrCreateBulletId(HWND window, int isBullet, int start, int level, int type);
int WINAPI VyrSetBulletId(HWND window, int bulletId, int paraId);
/* kind 0: id is a line (-1 the cursor's); 1: a paragraph id; other: a bullet id. */
int WINAPI VyrGetBulletInfo(HWND window, int kind, int id, int* isBullet, int* start, int* level, int* type,
                            int* flags);

/* Style sheet.  VyrEditStyle with no name toggles the style edit. */
int WINAPI VyrEditStyle(HWND window, int begin, LPCSTR name, int newStyle, int type, int repaint);
int WINAPI VyrSelectCharStyle(HWND window, int index, int repaint);
int WINAPI VyrSelectParaStyle(HWND window, int index, int repaint);

/* Text access.  Text is zero-terminated bytes of the system code page with
   CR LF between lines; format ids are one per character (no terminator), lead
   bytes one per character of the split form, only under a multi-byte code
   page.  Lines hold at most 299 characters.  Insertions return 0 when the line
   limit dropped text (the part inserted stays). */
int WINAPI InsertVyrText(HWND window, LPCSTR text, int repaint);
int WINAPI VyrInsertText(HWND window, LPCSTR text, int fontId, int paraId, int repaint);
int WINAPI VyrAppendText(HWND window, LPCSTR text, int fontId, int paraId, int repaint);
int WINAPI VyrAppendTextEx(HWND window, LPCSTR text, int fontId, int paraId, int cellId, int frameId, int repaint);
/* One line before the cursor line; 0 for a text of 300 bytes or more. */
int WINAPI VyrInsertLine(HWND window, LPCSTR text, int fontId, int paraId, int cellId, int frameId, int repaint);
/* The length of the line (characters written, at most 299, text + 0); -1 for
   a line outside the document.  Every output may be NULL. */
int WINAPI VyrGetLine(HWND window, int line, LPSTR textOut, WORD* formatIdsOut);
int WINAPI VyrGetLineEx(HWND window, int line, LPSTR textOut, BYTE* leadOut, WORD* formatIdsOut);
int WINAPI GetVyrLine(HWND window, int line, LPSTR textOut, BYTE* formatIdsOut); /* low byte of each id */
/* Replaces a line's text (at most 299 characters); line = the line count
   appends one.  Format ids may be NULL. */
int WINAPI VyrSetLine(HWND window, int line, LPCSTR text, const WORD* formatIds);
int WINAPI VyrSetLineEx(HWND window, int line, LPCSTR text, const BYTE* lead, const WORD* formatIds);
int WINAPI SetVyrLine(HWND window, int line, LPCSTR text, const BYTE* formatIds);
/* line -1: the cursor line.  1, or 0 for a line outside the document. */
int WINAPI VyrGetLineInfo(HWND window, int line, int* paraId, int* cellId, int* frameId, int* colX, int* y,
                          int* height, DWORD* lineFlags, DWORD* infoFlags);
/* Undo: empties the undo ring. */
int WINAPI VyrFlushUndo(HWND window);
/* Positions: an absolute position counts the characters of the earlier lines
   (plus 2 per line in text mode).  A negative column makes the line argument
   an absolute position; -1 in an in/out column asks for one.  Pixel kinds:
   0 screen, 1 client, 2 text area. */
int WINAPI VyrRowColToAbs(HWND window, int line, int col);
int WINAPI VyrAbsToRowCol(HWND window, int pos, int* line, int* col);
int WINAPI SetVyrCursorPos(HWND window, int line, int col, int repaint);
int WINAPI GetVyrCursorPos(HWND window, int* line, int* col);
int WINAPI VyrTextPosToPix(HWND window, int kind, int line, int col, int* x, int* y);
int WINAPI VyrPixToTextPos(HWND window, int kind, int x, int y, int* line, int* col);
int WINAPI VyrPosLineAtTop(HWND window, int line, int atTop);

/* Selection and blocks.  VyrGetTextSel returns a global handle the caller
   frees; VyrGetWordCount flags: 1 selection only, 2 headers and footers,
   4 hidden text (-1 for an empty block). */
int WINAPI SelectVyrText(HWND window, int firstLine, int firstCol, int lastLine, int lastCol, int repaint);
int WINAPI DeselectVyrText(HWND window, int repaint);
int WINAPI VyrNormalizeBlock(HWND window);
int WINAPI VyrDeleteBlock(HWND window, int repaint);
HGLOBAL WINAPI VyrGetTextSel(HWND window, int* size);
int WINAPI VyrGetWordCount(HWND window, int flags);
int WINAPI VyrLineSelected(HWND window, int line);
/* Repaint and screen-to-twips conversion.  VyrRepaintArea takes the area in
   the window DC's logical units (a null area repaints everything). */
int WINAPI VyrRepaint(HWND window, int erase);
int WINAPI VyrRepaintArea(HWND window, RECT* area);
int WINAPI VyrQuickRepaint(HWND window);
int WINAPI VyrScrToTwipsX(HWND window, int x, int* twips);
int WINAPI VyrScrToTwipsY(HWND window, int y, int* twips);
/* RTF out.  VyrGetRtfSel returns the selection as RTF in a global handle the
   caller frees (null without a selection). */
HGLOBAL WINAPI VyrGetRtfSel(HWND window, int* size);

/* Tables.  Range codes: 1 the selected cells, 2 their columns, 3 their rows,
   4 the whole table; 0 or less asks in the command's dialog.  Cell and row ids
   are indexes of the control's tables; the by-id functions need page mode. */
int WINAPI VyrCreateTable(HWND window, int rows, int columns, int repaint); /* rows < 0: dialog */
int WINAPI VyrCreateCellId(HWND window, int newRow, int prevCell, int rowAlign, int x, int rowHeight, int width,
                           int shading, int left, int right, int top, int bottom, int rowSpan, int colSpan,
                           DWORD flags);
int WINAPI VyrInsertTableRow(HWND window, int above, int repaint);
int WINAPI VyrInsertTableCol(HWND window, int before, int wholeColumn, int repaint);
int WINAPI VyrSetTableColWidth(HWND window, int width, int repaint);
int WINAPI VyrDeleteCells(HWND window, int range, int ignored);
int WINAPI VyrCellBorder(HWND window, int range, int top, int bottom, int left, int right, int repaint);
int WINAPI VyrCellShading(HWND window, int range, int shading, int repaint);
int WINAPI VyrCellVertAlign(HWND window, int range, int align, int repaint);
int WINAPI VyrCellColor(HWND window, int range, COLORREF color, int repaint);
int WINAPI VyrHtmlCellWidthFlag(HWND window, int range, int type, int repaint);
int WINAPI VyrRowHeight(HWND window, int height, int allRows, int repaint); /* height -1: dialog */
int WINAPI VyrRowPositionEx(HWND window, int align, int indent, int allRows, int repaint);
int WINAPI VyrRowPosition(HWND window, int align, int allRows, int repaint);
int WINAPI VyrSetCellInfo(HWND window, int cell, COLORREF bkColor, int margin);
/* Every output may be NULL. */
int WINAPI VyrGetCellInfo(HWND window, int cell, int* row, int* prevCell, int* nextCell, int* width,
                          DWORD* borderSides, int* shading, int* rowSpan, int* colSpan, DWORD* flags);
int WINAPI VyrGetCellInfo2(HWND window, int cell, COLORREF* bkColor, int* margin);
int WINAPI VyrGetCellBorderWidth(HWND window, int cell, int* left, int* right, int* top, int* bottom);
/* row < 0: the row of cell -row. */
int WINAPI VyrGetRowInfo(HWND window, int row, int* height, int* rowHeight, int* htmlTableWidth, int* prevRow,
                         int* nextRow, int* indent, DWORD* flags, DWORD* borderSides, int* sumOfCellWidths);
int WINAPI VyrAdjustHtmlTable(HWND window);
int WINAPI VyrSetHtmlTblWidth(HWND window, int cell, int width);
int WINAPI VyrEquateHtmlTable(HWND window, int cell, int columns);
/* table < 0: the cursor's table; rows, cells 0-based; pos 0 the cell's start, 1 the end of its text. */
int WINAPI VyrPosTable(HWND window, int table, int rows, int cells, int pos, int repaint);
int WINAPI VyrSelectCol(HWND window, int repaint);
/* RTF insertion at (line, col): line -1 the cursor, -2 appended after the
   last line; col < 0 takes line as an absolute position.  A negative length
   reads up to the first NUL.  One undo step; 1 when the text was RTF. */
int WINAPI InsertRtfBuf(HWND window, LPCSTR text, int length, int line, int col, int repaint);
int WINAPI VyrInsertRtfFile(HWND window, LPCSTR fileName, int line, int col, int repaint);

/* Page, column and section breaks, inserted before the cursor line. */
int WINAPI VyrPageBreak(HWND window, int repaint);
int WINAPI VyrColBreak(HWND window, int repaint);
int WINAPI VyrSectBreak(HWND window, int repaint);

/* Bookmarks and application tags.  line < 0: the cursor.  Names and second
   texts hold at most 299 bytes; output buffers take 300. */
int WINAPI VyrInsertBookmark(HWND window, int line, int col, LPCSTR name);
int WINAPI VyrDeleteBookmark(HWND window, LPCSTR name);
int WINAPI VyrPosBookmark(HWND window, LPCSTR name, int reposition);
int WINAPI VyrGetBookmark(HWND window, int index, LPSTR nameOut);
int WINAPI VyrSetTag(HWND window, int line, int col, LPCSTR name, LPCSTR text2, int number, int unused);
int WINAPI VyrGetTag(HWND window, int line, int col, LPSTR nameOut, LPSTR text2Out, int* number, int* reserved);
int WINAPI VyrPosTag(HWND window, int tagId, LPCSTR name, int direction, int reposition);

/* Hyperlinks: hidden code text followed by link text.  Output buffers take
   302 bytes and may be NULL. */
typedef struct HypertextNotice {
    HWND hWnd;
    char codeText[302];
    char linkText[302];
    int clickKind; /* 0 single click, 1 double click */
} HypertextNotice;
int WINAPI VyrGetHypertext(HWND window, LPSTR linkOut, LPSTR codeOut);
int WINAPI VyrGetHypertextEx(HWND window, LPSTR linkOut, LPSTR codeOut, int select);
int WINAPI VyrGetHypertext2(HWND window, int line, int col, LPSTR linkOut, LPSTR codeOut, int select);
int WINAPI VyrDeleteHypertext(HWND window, int line, int col, int repaint);

/* Fields: "{code}" followed by the result.  which: FIELD_CODE or
   FIELD_RESULT; VyrGetField without text out gives the size. how: 0 first,
   1 last, 2 next, 4 previous. */
int WINAPI VyrInsertField(HWND window, LPCSTR code, LPCSTR result, int repaint);
int WINAPI VyrGetField(HWND window, int line, int col, int which, LPSTR textOut);
int WINAPI VyrChangeField(HWND window, LPCSTR code, LPCSTR newResult, int repaint);
int WINAPI VyrDeleteField(HWND window, int repaint);
int WINAPI VyrLocateField(HWND window, int how, LPCSTR code, int exact, int repaint);

/* Footnotes, the background picture and the cursor in headers, footers,
   body text and frames.  kind: 17 header, 16 footer, 25 first-page header,
   26 first-page footer. */
int WINAPI VyrInsertFootnote(HWND window, LPCSTR mark, LPCSTR text, DWORD styleBits, int repaint);
int WINAPI VyrSetBkPictId(HWND window, int pictId, int style, int repaint);
int WINAPI VyrPosHdrFtr(HWND window, int section, int header, int end, int repaint);
int WINAPI VyrPosHdrFtrEx(HWND window, int section, int kind, int end, int repaint);
int WINAPI VyrPosBodyText(HWND window, int section, int end, int repaint);
int WINAPI VyrPosFrame(HWND window, int frameId, int end, int repaint);

/* The state snapshot: 924 bytes; recordSize must be 924. */
#define VYR_FIELDS_RECORD_SIZE 924
typedef struct FieldsRecord {
    int recordSize;
    int curCol;
    int refreshEnabled;
    int rewrapScope;
    int curRow;
    int beginLine;
    int curLine;
    COLORREF bkColor;
    COLORREF ribbonBkColor;
    COLORREF ribbonTextColor;
    int hilightType;
    int hilightBegCol;
    int hilightEndCol;
    int hilightBegLine;
    int hilightEndLine;
    int stretchHilight;
    char lineText[300];
    BYTE lineFonts[300];
    int linePara;
    int lineLength;
    int lineAction; /* set: 1 replace the cursor line, 2 insert before it, 3 after it */
    int fontCompaction;
    int dimProtectedText;
    int hyperlinkDblClick;
    int caretOnProtected;
    int linkStyleMask;
    COLORREF linkColor;
    int snapToGrid;
    int htmlMode;
    int showTableGrid;
    HWND hWnd;
    HDC hdcWindow;
    RECT clientRect;
    RECT textRect;
    int totalLines;
    int mouseLine;
    int reservedValue;
    int paraCount;
    int totalFonts;
    int styleCount;
    int winWidthChars;
    int winHeightRows;
    int winOrgX;
    int mouseCol;
    int modifyCount;
    int wordWrap;
    int paraLeftIndent;
    int paraRightIndent;
    int paraFirstIndent;
    DWORD paraFlags;
    int paraTabId;
    int lineCell;
    int paraShading;
    int lineParaFrame;
    int paraSpaceBefore;
    int paraSpaceAfter;
    int paraSpaceBetween;
    int paraStyleId;
    int paraAuxId;
    DWORD paraPflags;
    int lineSection;
    int sectLeftMargin;
    int sectRightMargin;
    int sectTopMargin;
    int sectBottomMargin;
    int sectColumns;
    int curPage;
    int pageCount;
    int mouseDownX;
    int mouseDownY;
    int printView;
    int pageMode;
    int fittedView;
    int showParaMarks;
    int showHiddenText;
    int lastControlCommand;
    DWORD lineFrameFlags;
} FieldsRecord;
int WINAPI GetVyrFields(HWND window, FieldsRecord* record);
int WINAPI GetVyrFieldsAlt(HWND window, FieldsRecord* record, int line);
int WINAPI SetVyrFields(HWND window, FieldsRecord* record);

#ifdef __cplusplus
}

#endif

#endif /* VYR_H */
