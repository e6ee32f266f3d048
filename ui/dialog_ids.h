#pragma once

// Controls of the dialog templates of the library.  Plain #defines so that
// the resource compiler can read this file too.

// Labels the dialogs change or enable; several templates share these numbers.
#define IDC_LABEL_101 101
#define IDC_LABEL_102 102
#define IDC_LABEL_201 201
#define IDC_UNIT_LABEL 944  // a label or group whose text names the unit shown

// "BookmarkParam"
#define IDC_BOOKMARK_NAME 781
#define IDC_BOOKMARK_INSERT 965
#define IDC_BOOKMARK_DELETE 966
#define IDC_BOOKMARK_GOTO 967

// "FootnoteParam"
#define IDC_FOOTNOTE_MARK 904
#define IDC_FOOTNOTE_TEXT 905
#define IDC_FOOTNOTE_SUPERSCRIPT 906

// "FontParam"
#define IDC_FONT_FACE 779
#define IDC_FONT_SIZE 780

// The list or combo box of the list dialogs (styles, tabs, paste formats, object types)
#define IDC_LIST 781

// Range choices of the table dialogs; the dialogs end with the chosen one.
#define RANGE_COLUMNS 887
#define RANGE_ROWS 888
#define RANGE_CELLS 889
#define RANGE_TABLE_ROWS 891
#define RANGE_ALL_CELLS 942

// "CharSpaceParam"
#define IDC_SPACE_EXPAND 970
#define IDC_SPACE_COMPRESS 971
#define IDC_SPACE_NORMAL 972
#define IDC_SPACE_AMOUNT 973
#define IDC_SPACE_AMOUNT_LABEL 974

// "ParaBoxParam": the boxes in the order of the border bits 0x10 .. 0x200
#define IDC_BOX_TOP 875
#define IDC_BOX_BOTTOM 876
#define IDC_BOX_LEFT 877
#define IDC_BOX_RIGHT 878
#define IDC_BOX_DOUBLE 879
#define IDC_BOX_THICK 880
#define IDC_BOX_SHADING 874

// "ParaSpaceParam"
#define IDC_SPACE_BEFORE 900
#define IDC_SPACE_AFTER 901
#define IDC_SPACE_BETWEEN 902
#define IDC_SPACE_EXACTLY 943

// "SetTabParam" and "ClearTabParam"
#define IDC_TAB_POSITIONS IDC_LIST
#define IDC_TAB_LEFT 918
#define IDC_TAB_RIGHT 919
#define IDC_TAB_CENTER 920
#define IDC_TAB_DECIMAL 921
#define IDC_LEADER_NONE 926
#define IDC_LEADER_DOTS 922
#define IDC_LEADER_HYPHENS 923
#define IDC_LEADER_UNDERLINE 924

// "EditStyleParam" and "SelectStyleParam"
#define IDC_STYLE_CHARACTER 911
#define IDC_STYLE_PARAGRAPH 912
#define IDC_STYLE_NEW 913
#define IDC_STYLE_NAME 914
#define IDC_STYLE_NAME_LABEL 915
#define IDC_STYLE_LIST_LABEL 916
#define IDC_STYLE_LIST IDC_LIST

// "SectionParam"
#define IDC_SECT_COLUMNS 830
#define IDC_SECT_COLUMN_SPACE 831
#define IDC_SECT_NEW_PAGE 832
#define IDC_SECT_PORTRAIT 927
#define IDC_SECT_LANDSCAPE 928
#define IDC_SECT_RESTART_PAGES 948
#define IDC_SECT_FIRST_PAGE 903

// "TableParam"
#define IDC_TABLE_ROWS 885
#define IDC_TABLE_COLUMNS 886

// Cell and row dialogs
#define IDC_CELL_BORDER_TOP 875
#define IDC_CELL_BORDER_BOTTOM 876
#define IDC_CELL_BORDER_LEFT 877
#define IDC_CELL_BORDER_RIGHT 878
#define IDC_CELL_MARGIN 964
#define IDC_CELL_SHADING 895
#define IDC_CELL_ALIGN_TOP 956
#define IDC_CELL_ALIGN_CENTER 957
#define IDC_CELL_ALIGN_BOTTOM 958
#define IDC_CELL_COLOR 952
#define IDC_CELL_WIDTH_AUTO 949
#define IDC_CELL_WIDTH_CURRENT 950
#define IDC_CELL_WIDTH_PERCENT 951
#define IDC_ROW_HEIGHT 929
#define IDC_ROW_HEIGHT_LABEL 947
#define IDC_ROW_HEIGHT_AUTO 945
#define IDC_ROW_HEIGHT_MINIMUM 946
#define IDC_ROW_HEIGHT_EXACT 943
#define IDC_ROW_ALL RANGE_TABLE_ROWS
#define IDC_ROW_LEFT 892
#define IDC_ROW_CENTER 893
#define IDC_ROW_RIGHT 894

// "CtlDlgParam": one box per style bit, 800 .. 816
#define IDC_CTL_VISIBLE 800
#define IDC_CTL_DISABLED 801
#define IDC_CTL_GROUP 802
#define IDC_CTL_TABSTOP 803
#define IDC_CTL_BORDER 804
#define IDC_CTL_WORD_WRAP 805
#define IDC_CTL_PRINT_VIEW 806
#define IDC_CTL_HSCROLL 807
#define IDC_CTL_VSCROLL 808
#define IDC_CTL_STATUS 809
#define IDC_CTL_RULER 810
#define IDC_CTL_BORDER_MARGIN 811
#define IDC_CTL_OUTPUT_RTF 812
#define IDC_CTL_READ_ONLY 813
#define IDC_CTL_PAGE_MODE 814
#define IDC_CTL_TOOLBAR 815
#define IDC_CTL_FITTED_VIEW 816

// Frames, drawing objects and pictures
#define IDC_DRAW_TEXT_BOX 908
#define IDC_DRAW_RECTANGLE 909
#define IDC_DRAW_LINE 910
#define IDC_OBJ_LINE_WIDTH 935
#define IDC_OBJ_LINE_COLOR 936
#define IDC_OBJ_SOLID 937
#define IDC_OBJ_DOTTED 938
#define IDC_OBJ_TRANSPARENT 939
#define IDC_OBJ_FILL_COLOR 940
#define IDC_OBJ_DRAW_LINE 941
#define IDC_OBJ_Z_ORDER 963
#define IDC_POS_PAGE 930
#define IDC_POS_MARGIN 931
#define IDC_POS_PARAGRAPH 932
#define IDC_PICT_WIDTH 860
#define IDC_PICT_HEIGHT 861
#define IDC_PICT_BOTTOM 862
#define IDC_PICT_MIDDLE 863
#define IDC_PICT_TOP 864
#define IDC_OBJECT_TYPES IDC_LIST
#define IDC_PASTE_FORMATS IDC_LIST
#define IDC_PASTE 881
#define IDC_PASTE_LINK 882
#define IDC_PASTE_SOURCE 883
#define IDC_PASTE_ITEM 884
#define IDC_ZOOM_PERCENT 917

// "PageParam"
#define IDC_PAGE_LEFT 766
#define IDC_PAGE_RIGHT 767
#define IDC_PAGE_TOP 768
#define IDC_PAGE_BOTTOM 769
#define IDC_PAGE_HEADER 960
#define IDC_PAGE_FOOTER 961
#define IDC_PAGE_ALL_SECTIONS 962

// "RangeParam"
#define IDC_RANGE_ALL 773
#define IDC_RANGE_BLOCK 774
#define IDC_RANGE_PAGES 955
#define IDC_RANGE_CURRENT_PAGE 959
#define IDC_RANGE_FROM 953
#define IDC_RANGE_TO 954
#define IDC_RANGE_COPIES 968
#define IDC_RANGE_COLLATE 969

// "PrintAbortParam": the page number the print job writes
#define IDC_ABORT_PAGE 903

// "PrintPreview"
#define IDC_PREVIEW_ZOOM 896
#define IDC_PREVIEW_PAGES 897
#define IDC_PREVIEW_EDIT 898
#define IDC_PREVIEW_PAGE_NO 899
#define IDC_PREVIEW_PRINT 907

// Search, replace and jump
#define IDC_FIND_TEXT 750
#define IDC_FIND_CASE 751
#define IDC_FIND_FROM_START 752
#define IDC_FIND_FORWARD 753
#define IDC_FIND_BACKWARD 754
#define IDC_REPLACE_FROM 755
#define IDC_REPLACE_WITH 756
#define IDC_REPLACE_VERIFY 757
#define IDC_REPLACE_WHOLE_FILE 758
#define IDC_REPLACE_IN_BLOCK 759
#define IDC_JUMP_LINE 778

// "ToolBarParam"
#define IDC_TB_FONT 779
#define IDC_TB_POINTS 780
#define IDC_TB_BOLD 840
#define IDC_TB_ITALIC 841
#define IDC_TB_UNDERLINE 842
#define IDC_TB_RIGHT 844
#define IDC_TB_CENTER 845
#define IDC_TB_DOUBLE_SPACE 846
#define IDC_TB_INDENT_LEFT 847
#define IDC_TB_INDENT_RIGHT 848
#define IDC_TB_INDENT_HANGING 849
#define IDC_TB_STATE 850
