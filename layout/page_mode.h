#pragma once

// The page-mode branches of the line geometry, inside the layout engine.

struct InstanceRecord;

int PageModeLineY(InstanceRecord* rec, int line);
int PageModePixToLine(InstanceRecord* rec, int x, int y);
