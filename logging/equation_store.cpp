// Reading the equation store. The file is opened per operation with sharing,
// since the equation editor may have it open as well.
#include "logging/equation_store.h"

#include <share.h>

#include <cstdio>
#include <cstring>

#include "base/settings.h"

char EquationFilePath[kEquationPathSize];

namespace {

bool RefreshEquationFilePath()
{
    if (!DataFolder[0]) ResolveDataFolder();
    return FormatPath(EquationFilePath, sizeof EquationFilePath, "%s\\%s", DataFolder, "equation.dat");
}

}  // namespace

int ReadEquation(int number, EquationRecord* record)
{
    std::memset(record, 0, sizeof *record);
    if (number < 0 || !RefreshEquationFilePath()) return -1;
    FILE* file = _fsopen(EquationFilePath, "rb", _SH_DENYNO);
    if (!file) return -1;
    const long long offset = static_cast<long long>(number) * kEquationRecordSize;
    bool read = _fseeki64(file, offset, SEEK_SET) == 0 && std::fread(record, 1, sizeof *record, file) == sizeof *record;
    std::fclose(file);
    if (!read) {
        std::memset(record, 0, sizeof *record);
        return -1;
    }
    // The texts go to printf formats and to the expression parser: a damaged
    // record must not run past its fields.
    record->name[kEquationNameSize - 1] = '\0';
    record->text[kEquationTextSize - 1] = '\0';
    return 0;
}
