// SPDX-License-Identifier: GPL-3.0-or-later
#include "modulefile.h"

#include <QFile>
#include <cstring>
#include <elf.h>
#include <link.h>

namespace {

// True when [offset, offset + count * entrySize) lies within size bytes, without overflow.
bool inside(quint64 offset, quint64 count, quint64 entrySize, quint64 size)
{
    if (offset > size)
        return false;
    return entrySize == 0 || count <= (size - offset) / entrySize;
}

template<typename T> bool readAt(QFile &file, quint64 offset, T &value)
{
    return file.seek(qint64(offset))
        && file.read(reinterpret_cast<char *>(&value), sizeof value) == qint64(sizeof value);
}

} // namespace

bool IsWholeElfFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const quint64 size = quint64(file.size());
    ElfW(Ehdr) header;
    if (!readAt(file, 0, header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0
        || header.e_ident[EI_CLASS] != (sizeof(void *) == 8 ? ELFCLASS64 : ELFCLASS32)
        || header.e_phentsize != sizeof(ElfW(Phdr)))
        return false;
    if (!inside(header.e_phoff, header.e_phnum, header.e_phentsize, size))
        return false;
    // With more sections than the header can count, e_shnum is 0 and the table starts all the
    // same: its first entry at least must be there.
    if (header.e_shoff != 0
        && !inside(header.e_shoff, qMax<quint64>(header.e_shnum, 1), header.e_shentsize, size))
        return false;
    for (quint64 i = 0; i < header.e_phnum; ++i) {
        ElfW(Phdr) segment;
        if (!readAt(file, header.e_phoff + i * header.e_phentsize, segment))
            return false;
        if (segment.p_type == PT_LOAD && !inside(segment.p_offset, 1, segment.p_filesz, size))
            return false;
    }
    return true;
}
