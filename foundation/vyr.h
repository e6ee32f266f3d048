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

/* Command identifiers 600-799: the WM_COMMAND identifiers of the control's
   menu and accelerators, the argument of VyrCommand, VyrMenuEnable,
   VyrMenuSelect and VyrEnableSpeedKey, and the value of a NOTIFY_BEFORE_EVENT
   of kind VYR_EVENT_COMMAND.  Plain numbers first, so that resource scripts
   can include this header; everything after them is hidden from the
   resource compiler. */
#define CMD_PAGE_UP                600
#define CMD_PAGE_DOWN              601
#define CMD_LINE_UP                602
#define CMD_LINE_DOWN              603
#define CMD_CHAR_LEFT              604
#define CMD_CHAR_RIGHT             605
#define CMD_DELETE_CHAR            606
#define CMD_TAB                    608
#define CMD_BACK_TAB               609
#define CMD_LINE_HOME              610
#define CMD_LINE_END               611
#define CMD_DOC_HOME               612
#define CMD_DOC_END                613
#define CMD_INSERT_TAB             614
#define CMD_INSERT_LINE_AFTER      615
#define CMD_INSERT_LINE_BEFORE     616
#define CMD_DELETE_LINE            617
#define CMD_SPLIT_LINE             618
#define CMD_JOIN_LINE              619
#define CMD_NEXT_WORD              620
#define CMD_PREV_WORD              621
#define CMD_LINE_BLOCK             622
#define CMD_COPY_LINE_BLOCK        623
#define CMD_MOVE_LINE_BLOCK        624
#define CMD_SELECT_ALL             625
#define CMD_NEW                    626
#define CMD_OPEN                   627
#define CMD_CUT                    628
#define CMD_COPY                   629
#define CMD_PASTE                  630
#define CMD_PASTE_SPECIAL          631
#define CMD_EMBED_PICTURE          632
#define CMD_SEARCH                 633
#define CMD_SEARCH_FORWARD         634
#define CMD_SEARCH_BACKWARD        635
#define CMD_REPLACE                636
#define CMD_HELP                   637
#define CMD_UNDO                   638
#define CMD_TOGGLE_INSERT          639
#define CMD_SAVE                   640
#define CMD_SAVE_AS                641
#define CMD_EXIT                   642
#define CMD_PRINT                  643
#define CMD_PAGE_LAYOUT            644
#define CMD_PRINTER_SETUP          645
#define CMD_JUMP                   646
#define CMD_CHAR_NORMAL            647
#define CMD_BOLD                   648
#define CMD_UNDERLINE              649
#define CMD_ITALIC                 650
#define CMD_STRIKE                 651
#define CMD_SUPERSCRIPT            652
#define CMD_SUBSCRIPT              653
#define CMD_TEXT_COLOR             654
#define CMD_FONTS                  655
#define CMD_PARA_NORMAL            656
#define CMD_CENTER                 657
#define CMD_RIGHT_JUSTIFY          658
#define CMD_INDENT_LEFT            659
#define CMD_INDENT_RIGHT           660
#define CMD_DOUBLE_SPACE           661
#define CMD_HANGING_INDENT         662
#define CMD_JUSTIFY                663
#define CMD_CLEAR_TAB              666
#define CMD_CLEAR_ALL_TABS         667
#define CMD_PAGE_BREAK             670
#define CMD_REPAGINATE             671
#define CMD_SECTION_BREAK          672
#define CMD_EDIT_SECTION           673
#define CMD_PAGE_MODE              674
#define CMD_COLUMN_BREAK           675
#define CMD_SHOW_HDRFTR            676
#define CMD_EDIT_HDRFTR            677
#define CMD_RULER                  680
#define CMD_TOOLBAR                681
#define CMD_STATUS_RIBBON          682
#define CMD_EDIT_PICTURE           685
#define CMD_SHOW_HIDDEN            686
#define CMD_HIDDEN                 687
#define CMD_DOUBLE_UNDERLINE       688
#define CMD_PROTECT                689
#define CMD_PROTECTION_LOCK        690
#define CMD_PARA_BORDER            691
#define CMD_PARA_MARKER            692
#define CMD_INSERT_OLE_OBJECT      693
#define CMD_INSERT_TABLE           694
#define CMD_INSERT_ROW             695
#define CMD_SPLIT_CELL             696
#define CMD_MERGE_CELLS            697
#define CMD_DELETE_CELLS           698
#define CMD_TABLE_GRID             699
#define CMD_ROW_POSITION           700
#define CMD_CELL_BORDER            701
#define CMD_CELL_SHADING           702
#define CMD_ROW_HEIGHT             703
#define CMD_INSERT_COLUMN          704
#define CMD_HYPERLINK_CURSOR       710
#define CMD_BK_COLOR               711
#define CMD_LINE_START_OR_UP       715
#define CMD_NEXT_LINE_START        716
#define CMD_PRINT_PREVIEW          717
#define CMD_INSERT_FRAME           718
#define CMD_PAGE_NUMBER            719
#define CMD_PARA_SPACING           720
#define CMD_INSERT_FOOTNOTE        721
#define CMD_EDIT_FOOTNOTE          722
#define CMD_KEEP_TOGETHER          723
#define CMD_KEEP_WITH_NEXT         724
#define CMD_BOXED                  725
#define CMD_INSERT_DRAWING_OBJECT  726
#define CMD_EDIT_OLE_OBJECT        727
#define CMD_SNAP_TO_GRID           728
#define CMD_BULLET                 729
#define CMD_EDIT_STYLE             730
#define CMD_CHAR_STYLE             731
#define CMD_PARA_STYLE             732
#define CMD_ZOOM                   733
#define CMD_SET_TAB                734
#define CMD_FRAME_BASE             735
#define CMD_DRAWING_OBJECT_ATTRIB  736
#define CMD_BACKGROUND_PICTURE     737
#define CMD_LINK_PICTURE           738
#define CMD_FITTED_VIEW            739
#define CMD_NB_SPACE               740
#define CMD_SPELL_CHECK            741
#define CMD_HYPERLINK              742
#define CMD_WIDOW_ORPHAN           743
#define CMD_PAGE_BORDER            744
#define CMD_DELETE_PREV_WORD       745
#define CMD_NB_DASH                746
#define CMD_REDO                   747
#define CMD_NUMBERING              748
#define CMD_PARA_BK_COLOR          749
#define CMD_CELL_VERT_ALIGN        750
#define CMD_SELECT_COLUMN          751
#define CMD_PAGE_COUNT             752
#define CMD_BOOKMARK               753
#define CMD_CREATE_FIRST_HEADER    754
#define CMD_CREATE_FIRST_FOOTER    755
#define CMD_DELETE_FIRST_HEADER    756
#define CMD_DELETE_FIRST_FOOTER    757
#define CMD_FIELD_NAMES            758
#define CMD_OPTIONAL_HYPHEN        759
#define CMD_CHAR_SPACING           760
#define CMD_INLINE_IME             761
#define CMD_FIRST                  600
#define CMD_LAST                   761


#ifndef RC_INVOKED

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
#define NOTIFY_PICTURE_REQUEST  2733 /* lParam: the file name; result: a packed DIB (kept by the host) or 0 */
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

/* Flags of VyrSearchReplace: one mode (FIND, REPLACE or GET_TEXT) and its
   options.  Without SRCH_SELECT a match only moves the cursor position. */
#define SRCH_SELECT      0x01u
#define SRCH_FIND        0x02u
#define SRCH_REPLACE     0x04u
#define SRCH_GET_TEXT    0x08u
#define SRCH_CASE        0x10u
#define SRCH_WHOLE_WORD  0x20u
#define SRCH_SKIP_HIDDEN 0x40u /* pass over matches with hidden text while it is not shown */
#define SRCH_BACKWARD    0x80u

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

/* Bits of the first flag word (VyrSetFlags).  A fresh process starts with
   FLAG_OFFSCREEN_PAINT | FLAG_CELL_BLOCK_WITH_MARK.  Bits marked internal are
   set and cleared by the control itself.  VyrOverrideStyles takes the
   VYR_ window style bits above. */
#define FLAG_FIT_PICTURE_TO_FRAME      0x00000001u
#define FLAG_METRIC_UNITS              0x00000002u
#define FLAG_STORE_MESSAGES            0x00000004u /* record reports, show no box */
#define FLAG_APPLY_PRINTER_SETUP       0x00000008u
#define FLAG_EMBED_LINKED_PICTURES     0x00000010u
#define FLAG_NO_ACCELERATORS           0x00000020u
#define FLAG_APPEND_CELL_SLOT          0x00000040u /* internal, one-shot */
#define FLAG_READONLY_CARET            0x00000080u
#define FLAG_SKIP_DELETE_CHECKS        0x00000100u /* internal while a field is deleted */
#define FLAG_NO_WAIT_CURSOR            0x00000200u
#define FLAG_NO_BRING_TO_TOP           0x00000400u
#define FLAG_HSCROLL_LONGEST_LINE      0x00000800u
#define FLAG_MDI_ACTIVATE              0x00001000u
#define FLAG_KEEP_DRAWING_SIZES        0x00002000u
#define FLAG_NORMALIZE_OVER_HIDDEN     0x00004000u
#define FLAG_VSCROLL_WHEN_NEEDED       0x00008000u
#define FLAG_NO_PALETTE                0x00010000u
#define FLAG_KEEP_PICT_ASPECT          0x00020000u
#define FLAG_KEEP_FRAME_ASPECT         0x00040000u
#define FLAG_DROP_AT_POINT             0x00080000u
#define FLAG_NO_PRINTER_LOOKUP         0x00100000u
#define FLAG_NO_TEXT_DRAG              0x00200000u
#define FLAG_NO_OBJECT_ACTIVATION      0x00400000u
#define FLAG_FINE_COLOR_QUANTIZE       0x00800000u
#define FLAG_NO_DRAW_OBJECTS           0x01000000u
#define FLAG_READONLY_BREAK_LABELS     0x02000000u
#define FLAG_SELECT_WHOLE_LINKS        0x04000000u
#define FLAG_OFFSCREEN_PAINT           0x08000000u /* on by default, cleared at close */
#define FLAG_NO_OLE                    0x10000000u
#define FLAG_NEW_TABLE_AT_ROW_START    0x20000000u
#define FLAG_CELL_BLOCK_WITH_MARK      0x40000000u /* on by default */
#define FLAG_DECIMAL_COMMA             0x80000000u

/* Bits of the second flag word (VyrSetFlags2); 0 in a fresh process. */
#define FLAG2_NO_STYLE_IN_CELLS        0x00000001u
#define FLAG2_SNAPSHOT_BACKGROUND      0x00000002u
#define FLAG2_EDIT_BETWEEN_PROTECTED   0x00000008u
#define FLAG2_ROW_PAINT_OPTION         0x00000010u
#define FLAG2_SEGMENT_PAINT_OPTION     0x00000020u
#define FLAG2_NO_CARET                 0x00000040u
#define FLAG2_PAGE_NUMBERS_FROM_TABLE  0x00000080u
#define FLAG2_NO_MOUSE_CURSOR          0x00000100u
#define FLAG2_LIVE_THUMB_SCROLL        0x00000200u
#define FLAG2_NO_BACKGROUND_REPAGINATE 0x00000400u
#define FLAG2_NO_BACKUP                0x00000800u
#define FLAG2_SELECT_FRAME_PICTURE     0x00001000u
#define FLAG2_NO_SOFT_BREAK_LABEL      0x00002000u
#define FLAG2_PROTECTION_ON            0x00004000u
#define FLAG2_HIDDEN_IN_WRITER_STATE   0x00008000u
#define FLAG2_PLAIN_FIELD_RESULTS      0x00010000u
#define FLAG2_STOP_TIMERS              0x00020000u
#define FLAG2_NO_AUTO_HDRFTR_VIEW      0x00040000u
#define FLAG2_FULL_COLOR_ENTRY0        0x00080000u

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

/* Pages in print view.  VyrRepaginate cuts the document into pages (outside
   print view it re-wraps it); the page position is the first shown page and
   the offset of the view in it, in twips.  A page outside the table is taken
   as the nearest one; VyrGetDispPageNo gives 0 for it. */
int WINAPI VyrRepaginate(HWND window, int repaint);
int WINAPI VyrGetPagePos(HWND window, int* page, int* offsetTwips);
int WINAPI VyrSetPagePos(HWND window, int page, int offsetTwips);
int WINAPI VyrPosPage(HWND window, int page);
int WINAPI VyrPageFromLine(HWND window, int line);
int WINAPI VyrGetPageOrient(HWND window, int page);
int WINAPI VyrGetPageOrientEx(HWND window, int page, int* widthTwips, int* heightTwips);
int WINAPI VyrGetPageFirstLine(HWND window, int page);
int WINAPI VyrGetDispPageNo(HWND window, int page);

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
   terminator each; either may be NULL.  It is one for the whole process:
   with controls on several threads, read it right after the call that
   failed. */
int WINAPI VyrGetLastMessage(LPSTR textOut, LPSTR extraOut);
int WINAPI VyrResetLastMessage(void);

/* Message numbers: the result of VyrGetLastMessage and the number of every
   report the control makes (shown in a box, or stored with
   FLAG_STORE_MESSAGES). */
enum VyrMessageNumber {
    MSG_NONE = 0,
    MSG_INVALID_BITMAP_FILE = 1,
    MSG_BAD_FOOTNOTE_MARKER = 2,
    MSG_OBJECT_SIZE_ERROR = 3,
    MSG_INVALID_PRINTER_DRIVER = 4,
    MSG_CELL_DATA_MISSING = 5,
    MSG_CELL_WITHOUT_ROW = 6,
    MSG_NAME_USED_BY_CHAR_STYLE = 7,
    MSG_CHAR_FORMAT_DATA_MISSING = 8,
    MSG_CLIPBOARD_IN_USE = 9,
    MSG_CLIPBOARD_READ_ERROR = 10,
    MSG_CLIPBOARD_NO_FORMAT = 11,
    MSG_MERGE_COUNT_MISMATCH = 12,
    MSG_FILE_NOT_FOUND_CREATE = 13,
    MSG_END_OF_BACKWARD_SEARCH = 14,
    MSG_END_OF_FORWARD_SEARCH = 15,
    MSG_LISTBOX_STRING_ERROR = 16,
    MSG_LISTBOX_VALUE_ERROR = 17,
    MSG_DATA_ADVISE_ERROR = 18,
    MSG_ADVISE_SINK_ERROR = 19,
    MSG_BLOCK_SIZE_ERROR = 20,
    MSG_BITMAP_CREATE_ERROR = 21,
    MSG_CONTROL_WINDOW_ERROR = 22,
    MSG_DATA_OBJECT_ERROR = 23,
    MSG_DIB_CREATE_ERROR = 24,
    MSG_END_PAGE_ERROR = 25,
    MSG_END_DOC_ERROR = 26,
    MSG_FILE_LENGTH_ERROR = 27,
    MSG_FILE_OPEN_ERROR = 28,
    MSG_FILE_READ_ERROR = 29,
    MSG_FILE_SEEK_ERROR = 30,
    MSG_FILE_WRITE_ERROR = 31,
    MSG_SELECTION_PROTECTED = 32,
    MSG_SPELL_SESSION_OVER = 33,
    MSG_STYLE_DATA_MISSING = 34,
    MSG_TAB_DATA_MISSING = 35,
    MSG_TABLE_DATA_MISSING = 36,
    MSG_STYLE_NAME_REQUIRED = 37,
    MSG_UNDO_EMPTY = 38,
    MSG_UNEXPECTED_EOF = 39,
    MSG_SELECTION_CROSSES_HDRFTR = 40,
    MSG_SECTION_DATA_MISSING = 41,
    MSG_FONT_CREATE_ERROR = 42,
    MSG_FONT_SELECT_ERROR = 43,
    MSG_BITMAP_INIT_ERROR = 44,
    MSG_OLE_INIT_ERROR = 45,
    MSG_PRINTER_INIT_ERROR = 46,
    MSG_PROC_INSTANCE_ERROR = 47,
    MSG_ACCEL_LOAD_ERROR = 48,
    MSG_MERGE_ERROR = 49,
    MSG_BUFFER_LOCK_ERROR = 50,
    MSG_METAFILE_ACCESS_ERROR = 51,
    MSG_INVALID_METAFILE_FILE = 52,
    MSG_METAFILE_COPY_ERROR = 53,
    MSG_METAFILE_DC_ERROR = 54,
    MSG_METAFILE_READ_ERROR = 55,
    MSG_METAFILE_RECREATE_ERROR = 56,
    MSG_OLE_STORAGE_DATA_ERROR = 57,
    MSG_OLE_SIZE_SAVE_INCOMPLETE = 58,
    MSG_OLE_SIZE_ERROR = 59,
    MSG_OLE_CLASS_ID_ERROR = 60,
    MSG_OLE_CONVERSION_ERROR = 61,
    MSG_OLE_LOAD_ERROR = 62,
    MSG_OLE_SAVE_ERROR = 63,
    MSG_OLE_USER_TYPE_ERROR = 64,
    MSG_OLE_VERSION_INVALID = 65,
    MSG_PEN_CREATE_ERROR = 66,
    MSG_INVALID_PICTURE_FORMAT = 67,
    MSG_PICTURE_OPEN_ERROR = 68,
    MSG_PICTURE_READ_ERROR = 69,
    MSG_PRESENTATION_DATA_ERROR = 70,
    MSG_CLIENT_SITE_ERROR = 71,
    MSG_PRINT_START_ERROR = 72,
    MSG_OLE_STORAGE_CREATE_ERROR = 73,
    MSG_OLE_STORAGE_GET_ERROR = 74,
    MSG_TEXT_METRIC_ERROR = 75,
    MSG_VIEW_OBJECT_ERROR = 76,
    MSG_FILE_INFO_MISSING = 77,
    MSG_FILE_INFO_SIGNATURE_MISSING = 78,
    MSG_FONT_TABLE_INCOMPLETE = 79,
    MSG_NUMBER_REQUIRED = 80,
    MSG_PRINT_RECT_NULL = 81,
    MSG_INVALID_SECTION_DATA = 82,
    MSG_INVALID_SELECTION = 83,
    MSG_KEEP_ONE_HDRFTR_LINE = 84,
    MSG_LINE_TOO_LONG = 85,
    MSG_LINES_TRUNCATED = 86,
    MSG_MARGINS_TOO_LARGE = 87,
    MSG_MAX_LINES_EXCEEDED = 88,
    MSG_MERGE_DATA_TOO_LONG = 89,
    MSG_ROW_MARKER_NOT_FOUND = 90,
    MSG_HDR_DELETE_WITH_BODY = 91,
    MSG_NOT_NATIVE_DOCUMENT = 92,
    MSG_NO_BLOCK = 93,
    MSG_OLE_CLASS_NOT_FOUND = 94,
    MSG_RANGE_PRINT_IN_HDRFTR = 95,
    MSG_SERVER_NOT_FOUND = 96,
    MSG_STRING_NOT_FOUND = 97,
    MSG_MERGE_EMPTY_NAME = 98,
    MSG_SHARE_REQUIRED = 99,
    MSG_CLASS_NOT_REGISTERED = 100,
    MSG_CELL_TABLE_FULL = 101,
    MSG_CHAR_STACK_FULL = 102,
    MSG_COMPATIBLE_DC_ERROR = 103,
    MSG_DISPLAY_CONTEXT_ERROR = 104,
    MSG_DRAG_OBJECT_TABLE_FULL = 105,
    MSG_FONT_TABLE_FULL = 106,
    MSG_RTF_GROUP_TABLE_FULL = 107,
    MSG_OUT_OF_MEMORY = 108,
    MSG_PARA_TABLE_FULL = 109,
    MSG_PARA_FRAME_TABLE_FULL = 110,
    MSG_VALUE_OUT_OF_RANGE = 111,
    MSG_ROW_TABLE_FULL = 112,
    MSG_STYLE_TABLE_NO_MEMORY = 113,
    MSG_TAB_STOPS_FULL = 114,
    MSG_TAB_TABLE_FULL = 115,
    MSG_TASK_TABLE_FULL = 116,
    MSG_WINDOW_SLOTS_FULL = 117,
    MSG_NAME_USED_BY_PARA_STYLE = 118,
    MSG_PARA_FORMAT_DATA_MISSING = 119,
    MSG_PARA_DATA_MISSING = 120,
    MSG_PARA_FRAME_DATA_MISSING = 121,
    MSG_PRINT_AREA_TOO_SMALL = 122,
    MSG_TEXT_PROTECTED = 123,
    MSG_READ_ABORTED = 124,
    MSG_REPLACE_PROMPT = 125,
    MSG_SAVE_INCOMPLETE = 126,
    MSG_SAVE_CHANGES_PROMPT = 127,
    MSG_SECTION_TABLE_FULL = 128,
    MSG_INVALID_WINDOW = 129,
    MSG_INVALID_DLL_VERSION = 130,
    MSG_HTML_PARA_JOIN = 131,
    MSG_NO_FILE_HANDLES = 132,
    MSG_FILE_ACCESS_ERROR = 133,
    MSG_REDO_EMPTY = 134,
    MSG_BULLET_TABLE_FULL = 135,
    MSG_BULLET_DATA_MISSING = 136,
    MSG_INVALID_JPEG = 137,
    MSG_JPEG_TOO_MANY_HUFFMAN = 138,
    MSG_JPEG_MISPLACED_RESTART = 139,
    MSG_JPEG_HUFFMAN_SYMBOL = 140,
    MSG_TAG_DATA_MISSING = 141,
    MSG_EMF_HEADER_ERROR = 142,
    MSG_EMF_DATA_ERROR = 143,
    MSG_WINDOW_LINES_EXCEEDED = 144,
    MSG_LABEL_SOFT_PAGE_BREAK = 145,
    MSG_LABEL_SECTION_BREAK = 146,
    MSG_LABEL_PAGE_BREAK = 147,
    MSG_LABEL_COLUMN_BREAK = 148,
    MSG_LABEL_PAGE_HEADER = 149,
    MSG_LABEL_PAGE_FOOTER = 150,
    MSG_LABEL_ROW_BREAK = 151,
    MSG_DELETE_DRAWING_OBJECT_PROMPT = 152,
    MSG_DELETE_FRAME_PROMPT = 153,
    MSG_IRREVERSIBLE_DELETE = 154,
    MSG_PRINTER_ERROR = 155,
    MSG_LABEL_FIRST_PAGE_HEADER = 156,
    MSG_LABEL_FIRST_PAGE_FOOTER = 157,
    MSG_DELETE_FIRST_HEADER_PROMPT = 158,
    MSG_DELETE_FIRST_FOOTER_PROMPT = 159,
};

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

/* Paragraph frames and drawing objects: the flags VyrGetDrawObjectInfo gives. */
#define PFRAME_X_PAGE          0x0001u
#define PFRAME_RTF_POSITION    0x0002u
#define PFRAME_X_RIGHT         0x0004u
#define PFRAME_X_CENTER        0x0008u
#define PFRAME_FIT_ONCE        0x0010u
#define PFRAME_BASE_PAGE       0x0020u
#define PFRAME_BASE_MARGIN     0x0040u
#define PFRAME_TEXT_BOX        0x0080u
#define PFRAME_LINE            0x0100u
#define PFRAME_RECT            0x0200u
#define PFRAME_DRAW_KIND_MASK  0x0380u
#define PFRAME_BORDER_SOLID    0x0400u
#define PFRAME_BORDER_DOTTED   0x0C00u
#define PFRAME_OVERLAP         0x1000u
#define PFRAME_NO_TEXT_BESIDE  0x2000u
#define PFRAME_DRAW_OBJECT     0x4000u
#define PFRAME_PLACED          0x8000u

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

/* Search, replace and locate.  VyrSearchReplace's start and *end are
   absolute positions, the range inclusive; with SRCH_FIND *end receives the
   match; with SRCH_GET_TEXT the buffer receives the range's bytes and a
   terminator (a null buffer only gives the byte count in *length).
   VyrMergeFields: names and data as items separated by '|'. */
int WINAPI VyrSetSearchString(HWND window, LPCSTR text, int caseSensitive);
int WINAPI VyrSearchReplace(HWND window, LPSTR buffer, LPCSTR replaceText, UINT flags, int start, int* end,
                            int* length);
int WINAPI VyrMergeFields(HWND window, LPCSTR names, LPCSTR data, int repaint);
int WINAPI VyrLocateStyle(HWND window, UINT styleBits, int* line, int* col, int* count);
int WINAPI VyrLocateStyleChar(HWND window, UINT styleBits, int has, int* line, int* col, int forward);

/* Dialog, tool-bar and combo-edit subclass procedures. */
INT_PTR WINAPI SearchParam(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR WINAPI ReplaceParam(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR WINAPI JumpParam(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR WINAPI ToolBarProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT WINAPI BarFontSubclass(HWND edit, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT WINAPI BarPointSubclass(HWND edit, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT WINAPI ZoomSubclass(HWND edit, UINT message, WPARAM wParam, LPARAM lParam);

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
/* Zoom of 25..200 percent (0 gives 25, above 200 gives 200; -1 asks in the
   "Zoom" dialog).  Returns the previous percent, -1 for a window that is not
   a control or a cancelled dialog. */
int WINAPI VyrSetZoom(HWND window, int percent);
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

/* Paragraph frames and drawing objects (page mode, print view); all
   positions and sizes in twips, -1 (negative sizes) for the defaults.
   kind: 1 text box, 2 rectangle, 3 line, <= 0 asked.  base: 0 page top,
   1 top margin, 2 paragraph.  lineStyle: 0 none, 1 solid, 2 dotted;
   zOrder -9999 keeps it.  Every output pointer may be null. */
int WINAPI VyrInsertParaFrame(HWND window, int x, int y, int width, int height, int boxed);
int WINAPI VyrCreateParaFrameId(HWND window, int x, int y, int width, int height);
int WINAPI VyrInsertDrawObject(HWND window, int kind, int x, int y, int width, int height);
int WINAPI VyrInsertLineObject(HWND window, int x1, int y1, int x2, int y2);
int WINAPI VyrGetDrawObjectInfo(HWND window, int frameId, int* width, int* height, int* lineWidth,
                                COLORREF* lineColor, COLORREF* fillColor, DWORD* flags);
int WINAPI VyrGetFrameSize(HWND window, int frameId, int* x, int* y, int* width, int* height);
int WINAPI VyrSetNewFrameDim(HWND window, int x, int y, int width, int height, int pageBase);
int WINAPI VyrMovePictFrame(HWND window, int pictFontId, int x, int y);
int WINAPI VyrMoveParaFrame(HWND window, int frameId, int x, int y, int width, int height);
int WINAPI VyrSetFrameYBase(HWND window, int frameId, int base);
int WINAPI VyrSetObjectAttribEx(HWND window, int frameId, int lineStyle, int thickness, COLORREF lineColor,
                                int filled, COLORREF fillColor, int zOrder);
int WINAPI VyrSetObjectAttrib(HWND window, int frameId, int lineStyle, int thickness, COLORREF lineColor,
                              int filled, COLORREF fillColor);
/* Pictures.  A picture is one character of the text (24, or '_' from RTF and
   for controls) whose format id is its picture entry.  Sizes in pixels are of
   the current resolution; frame types 0 in line, 1 left, 2 right.  The setters
   return 1 also for an id that is no picture (and do nothing). */
int WINAPI VyrPictLinkName(HWND window, int pictId, int get, LPSTR name); /* set: at most 127 characters kept */
int WINAPI VyrGetPictInfo(HWND window, int pictId, DWORD* style, RECT* box, int* vertAlign, int* auxId);
int WINAPI VyrGetPictFrame(HWND window, int pictId);
int WINAPI VyrSetPictFrame(HWND window, int pictId, int frameType, int repaginate);
int WINAPI VyrSetPictInfo(HWND window, int pictId, DWORD style, int auxId, int vertAlign);
int WINAPI VyrSetPictSize(HWND window, int pictId, int width, int height); /* negative: keep */
int WINAPI VyrSetPictPctWidth(HWND window, int pictId, int percent);
int WINAPI VyrInsertObjectId(HWND window, int pictId, int repaint);

/* Pictures from files (null or empty name: the open-file dialog), from the
   clipboard or a handle.  The results are picture ids; 0 on failure, and
   VyrInsertPictureFile gives -1 for a cancelled dialog or a failed load. */
int WINAPI VyrInsertPictureFile(HWND window, LPCSTR fileName, int embed, int align, int insert);
int WINAPI VyrInsertPictureFileXY(HWND window, LPCSTR fileName, int embed, int align, int insert, int x, int y);
int WINAPI VyrPictureFromFile(HWND window, LPCSTR fileName, int align, int insert);
int WINAPI VyrPictureFromWmf(HWND window, LPCSTR fileName, int align, int insert);
int WINAPI VyrPictureFromEmf(HWND window, LPCSTR fileName, int align, int insert);
int WINAPI VyrPictureFromJpg(HWND window, LPCSTR fileName, int align, int insert);
int WINAPI VyrPictureFromGif(HWND window, LPCSTR fileName, int align, int insert);
int WINAPI VyrPictureFromOther(HWND window, LPCSTR fileName, int align, int insert);
/* format 0 with no handle: the first of 3, 8, 2, 14 on the clipboard */
int WINAPI VyrPastePicture(HWND window, UINT format, HANDLE data, int frameId, int unused, int insert);
/* The whole file in a new movable block, one byte longer (set to 0); the caller frees it. */
HGLOBAL WINAPI VyrFileToMem(LPCSTR fileName, int* size);

/* Saving: as a placeable metafile (not controls or enhanced metafiles), or a
   DIB picture as a bitmap file.  A file that fails is not left behind. */
int WINAPI VyrSavePict(HWND window, int pictId, LPCSTR fileName);
int WINAPI VyrSavePictDIB(HWND window, int pictId, LPCSTR fileName);

/* Embedded controls: child windows of any class standing in the text (sizes
   in twips; the style loses WS_VISIBLE and the frame bits).  The id getters
   give -1 on failure.  VyrSetFontId makes the next entry taken replace
   entry id (not 0) in place. */
int WINAPI VyrInsertControl(HWND window, LPCSTR className, DWORD style, int width, int height, int align, int controlId,
                            int insert);
int WINAPI VyrGetControlId(HWND window, int pictId);
int WINAPI VyrXlateControlId(HWND window, int controlId);
int WINAPI VyrSetFontId(HWND window, int id);

/* Animation chains: loops -2 forever, n for n passes after the first; delays in hundredths of a second. */
int WINAPI VyrSetAnimInfo(HWND window, int pictId, int loops, int delay);
int WINAPI VyrAddAnimPict(HWND window, int headId, int frameId, int delay);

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

/* The dialog procedures of the control's dialogs, for hosts that run the
   templates themselves.  Each takes the DialogInitParam record {instance,
   value} as its creation parameter (the preview bar and the abort box the
   instance), and hands its results to the instance as the control's own
   openers expect. */
INT_PTR WINAPI CharSpaceParam(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR WINAPI FontParam(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR WINAPI ParaBoxParam(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR WINAPI ParaSpaceParam(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR WINAPI EditStyleParam(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR WINAPI SelectStyleParam(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR WINAPI SetTabParam(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR WINAPI DeleteCellsParam(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR WINAPI CellShadingParam(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR WINAPI CellVertAlignParam(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR WINAPI CellColorParam(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR WINAPI CellWidthFlagParam(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR WINAPI CellBorderParam(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR WINAPI RowPositionParam(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR WINAPI RowHeightParam(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR WINAPI SectionParam(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR WINAPI PageParam(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR WINAPI RangeParam(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR WINAPI PrintAbortParam(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR WINAPI PrintPreviewProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR WINAPI PasteSpecialParam(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR WINAPI InsertObjectParam(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR WINAPI DrawObjectParam(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR WINAPI ZoomParam(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR WINAPI FootnoteParam(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR WINAPI EditPictureParam(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR WINAPI CtlDlgFn(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR WINAPI BookmarkParam(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR WINAPI ObjectPosParam(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR WINAPI ObjectAttribParam(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
/* OLE objects: a new object of the class whose registered server is server
   (a path, or a bare file name); its picture id or 0. */
int WINAPI VyrInsertOleObject(HWND window, LPCSTR server);
/* Printing and preview.  VyrPrint: type 0 the highlighted block or all, 1 all,
   2 pages first..last (0-based), 4 the block; copies whole passes.  VyrPrint2:
   first >= 0 pages first..last, -2 the cursor's page, other negative values
   the block or all; collate 0 repeats each page copies times. */
int WINAPI VyrPrint(HWND window, int type, int firstPage, int lastPage, int copies, int dialog);
int WINAPI VyrPrint2(HWND window, int dialog, int firstPage, int lastPage, int copies, int collate);
int WINAPI VyrPrintEx(HWND window, int dialog, int firstPage, int lastPage);
int WINAPI VyrIsPrinting(HWND window);
int WINAPI VyrSelectPrint(HWND window);
int WINAPI PrtEnumMetafile(HDC dc, HANDLETABLE* table, METARECORD* record, int objects, LPARAM instance);

/* The record a host fills for merge printing (packed, 192 bytes).  rect is in
   millimetres from the page's corner; startPos -n starts at page n. */
#pragma pack(push, 1)
typedef struct MergePrintParams {
    char inputType; /* 'F' fileName, 'B' bufferHandle */
    char fileName[131];
    HGLOBAL bufferHandle;
    int bufferLength;
    char lineDelimiter;
    char unused[3];
    HDC hdc;
    RECT* rect;
    int startPos;
    int onePage;
    int nextPos; /* out: first character not printed, 0 at the end */
    LPSTR fieldNames;
    LPSTR fieldData;
    int showHiddenText;
    HINSTANCE hInstance;
    HWND hwndParent;
    int result; /* out: y reached on the last page, printer pixels */
    HDC hdcOut;
} MergePrintParams;
#pragma pack(pop)
int WINAPI VyrMergePrint(MergePrintParams* params);
int WINAPI VyrMergePrintVB(MergePrintParams* params, RECT* rect, LPSTR fieldNames, LPSTR fieldData);
int WINAPI VyrMergePrintRep(HDC dc, LPCSTR fileName, HGLOBAL buffer, int bufferLength, RECT* rect, LPSTR fieldNames,
                            LPSTR fieldData, int startPos, int* resultOut);

/* Print preview: pages 1 or 2, zoom 0 (fit) to 200 percent. */
int WINAPI VyrPrintPreviewMode(HWND window, int showBar);
int WINAPI VyrSetPreview(HWND window, int pages, int zoom, int showBar);
int WINAPI VyrSetPrintPreview(HWND window, int keep);
int WINAPI VyrPrintPreview(HWND window, HDC dc, RECT* rect, int page, int mapToRect);

/* Printer and paper.  VyrSetPrinter with null names re-reads the default
   printer; devMode is a global block as PrintDlg returns it.  Sizes in twips;
   paperSize 0 is a custom size. */
int WINAPI VyrSetPrinter(HWND window, LPCSTR device, LPCSTR driver, LPCSTR port, HGLOBAL devMode);
int WINAPI VyrSetDefPrinter(LPCSTR device, LPCSTR driver, LPCSTR port);
int WINAPI VyrSetPaper(HWND window, int paperSize, int orientation, int repaint);
int WINAPI VyrSetPaperEx(HWND window, int paperSize, int widthTwips, int heightTwips, int orientation, int repaint);
int WINAPI VyrOverridePageSize(int widthTwips, int heightTwips);

#ifdef __cplusplus
}

#endif

#endif /* RC_INVOKED */

#endif /* VYR_H */
