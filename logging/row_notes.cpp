/*
 * Keeps one optional heap string per list position in a fixed table; storing replaces the string,
 * and lookup lends out its buffer.
 */
#include "logging/row_notes.h"

#include <memory>

#include "logging/results_file.h"

namespace {
std::unique_ptr<std::string> RowNotes[kRowNoteCount];
}  // namespace

bool StoreRowNote(int64_t n, const std::string& text)
{
    if (n < 0 || n >= kRowNoteCount) return false;
    auto note = std::make_unique<std::string>();
    // The limit counts stored characters, so "a\r\nb" uses three of the 511.
    for (size_t i = 0; i < text.size() && note->size() < kRowNoteMaxLength; ++i) {
        if (text[i] == '\r') {
            note->push_back(' ');
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            note->push_back(text[i]);
        }
    }
    RowNotes[n] = std::move(note);
    return true;
}

const char* GetNoteText(int64_t n)
{
    if (n < 0 || n >= kRowNoteCount || !RowNotes[n]) return nullptr;
    return RowNotes[n]->c_str();
}

void ClearRowNotes()
{
    for (auto& note : RowNotes) note.reset();
}

void FreeNotes()
{
    ClearRowNotes();
    // ResultCount is the last row's index, so 0 would still mean one row.
    ResultCount = -1;
}
