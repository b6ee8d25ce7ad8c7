#pragma once
// The operator's notes of a manual log: one optional text per position of
// the results list (not per result row), written by the measure view's
// "APPEND" and read by the results list, the CSV row writer and the Excel
// export. Plain data, so that every reader, whatever its layer, reaches it.
#include <cstdint>
#include <string>

constexpr int kRowNoteCount = 10000;
// A note holds at most this many characters.
constexpr int kRowNoteMaxLength = 511;

// The note of list position n, cleaned as the operator's text goes into a
// row: each carriage return becomes a space and the line feed behind it is
// dropped, the whole cut to kRowNoteMaxLength characters. False (nothing
// stored) for a position outside 0 to 9999.
bool StoreRowNote(int64_t n, const std::string& text);
// The note of list position n, or null when there is none or n is outside
// 0 to 9999. The text stays valid until the note is replaced or freed.
const char* GetNoteText(int64_t n);
// Forgets every note.
void ClearRowNotes();
// Forgets every note and the results' row count (ResultCount -1): the end of
// the program.
void FreeNotes();
