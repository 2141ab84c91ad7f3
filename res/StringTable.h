// The application's string table: command prompts, tooltips and indicator texts by number.
#pragma once

#include <string>

namespace rowdeck {

// Command and string numbers the window layer uses.
enum : int {
    ID_PREV_PAGE = 1001,
    ID_TAIL = 1003,
    ID_NEXT_PAGE = 1004,
    ID_NEXT_ITEM = 1005,
    ID_PREV_ITEM = 1006,
    ID_HEAD = 32771,
    ID_TABLE_OPEN = 32779,
    ID_CALL_SEEKITEM = 32783,
    ID_TABLE_CLOSE = 32786,
    ID_CALL_ENABLEITERATORBAR = 32787,
    ID_CALL_SETSORT = 32789,
    ID_CALL_SETFILTER = 32790,
    ID_TABLE_EXPORT = 32800,
    ID_TABLE_COUNTROWS = 32801,
    AFX_IDS_APP_TITLE = 57344,
    AFX_IDS_IDLEMESSAGE = 57345,
    ID_EDIT_COPY = 57634,
    ID_EDIT_CUT = 57635,
    ID_EDIT_PASTE = 57637,
    ID_EDIT_UNDO = 57643,
    ID_APP_ABOUT = 57664,
    ID_APP_EXIT = 57665,
    ID_INDICATOR_CAPS = 59137,
    ID_INDICATOR_NUM = 59138,
    ID_INDICATOR_SCRL = 59139,
};

// The whole text of string nId; empty when the table has no such string.
std::string LoadString(int nId);

// A command string holds the status-bar prompt, a line feed and the tooltip.
// The prompt is the text before the first line feed (all of it when there is none).
std::string CommandPrompt(int nId);
// The tooltip: the text after the first line feed, up to the next one; empty without one.
std::string CommandTip(int nId);

}  // namespace rowdeck
