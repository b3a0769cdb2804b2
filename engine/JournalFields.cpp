/*
 * Encodes and decodes the tab-separated fields of journal lines. appendEncoded writes a name with
 * control bytes, DEL and '%' escaped as %XX, so no name can hold a tab or line break; decoded
 * reverses it. appendMeta writes folder metadata as seven tab-led numbers, mode in octal. split
 * cuts a line at tabs, and readMeta parses those seven numbers back from a given field index.
 */
#include "engine/JournalFields.h"

#include <algorithm>

namespace Vacuola::JournalFields {

namespace {

// Control characters, DEL and the escape character itself are written as %XX.
constexpr bool special(unsigned byte)
{
    // Tab (0x09) and line breaks fall below 0x20, so an escaped field never holds a separator that
    // split would cut at.
    return byte < 0x20 || byte == 0x7F || byte == '%';
}

} // namespace

void appendEncoded(QByteArray &out, QStringView text)
{
    // Most names are printable ASCII, which stands for itself.
    if (std::all_of(text.begin(), text.end(),
                    [](QChar c) { return c.unicode() < 0x80 && !special(c.unicode()); })) {
        // Every character is below 0x80 here, so its low byte is its UTF-8 byte.
        const qsizetype at = out.size();
        out.resize(at + text.size());
        std::transform(text.begin(), text.end(), out.data() + at, [](QChar c) { return char(c.unicode()); });
        return;
    }
    const QByteArray utf8 = text.toUtf8();
    const auto escaped = [](char c) {
        return special(static_cast<unsigned char>(c));
    };
    // UTF-8 bytes at or above 0x80 are never special, so non-ASCII names pass unescaped.
    if (std::none_of(utf8.cbegin(), utf8.cend(), escaped)) {
        out += utf8;
        return;
    }
    static constexpr char Hex[] = "0123456789ABCDEF";
    for (const char c : utf8) {
        if (escaped(c)) {
            const auto byte = static_cast<unsigned char>(c);
            // For example '%' (0x25) becomes "%25" and a tab becomes "%09".
            out += '%';
            out += Hex[byte >> 4];
            out += Hex[byte & 0xF];
        } else {
            out += c;
        }
    }
}

QString decoded(QByteArrayView field)
{
    if (!field.contains('%'))
        return QString::fromUtf8(field);
    return QString::fromUtf8(QByteArray::fromPercentEncoding(field.toByteArray()));
}

void appendMeta(QByteArray &out, const FolderMeta &meta)
{
    // Made in place and appended at once: a journal holds one of these for
    // nearly every folder a sweep removes.
    std::array<char, 7 * 24> text;
    char *const end = text.data() + text.size();
    char *at = text.data();
    const auto field = [&at, end](auto number, int base = 10) {
        // Seven fields of at most 20 digits and a sign always fit.
        if (at < end)
            *at++ = '\t';
        // Mode 0755 in base 8 appends "\t755".
        at = std::to_chars(at, end, number, base).ptr;
    };
    field(meta.mode, 8);
    field(meta.owner);
    field(meta.group);
    field(meta.accessSeconds);
    field(meta.accessNanoseconds);
    field(meta.modifySeconds);
    field(meta.modifyNanoseconds);
    out.append(text.data(), at - text.data());
}

Fields split(QByteArrayView line)
{
    Fields fields;
    for (;;) {
        // Once count + 1 reaches MaxFields no tab is sought, so the last field keeps the rest of
        // the line, tabs included: with MaxFields 3, "a\tb\tc\td" gives "a", "b", "c\td".
        const qsizetype tab = fields.count + 1 < MaxFields ? line.indexOf('\t') : -1;
        fields.at[size_t(fields.count++)] = tab < 0 ? line : line.first(tab);
        if (tab < 0)
            return fields;
        line = line.sliced(tab + 1);
    }
}

bool readMeta(const Fields &fields, qsizetype from, FolderMeta &meta)
{
    if (fields.count < from + 7)
        return false;
    const auto at = [&fields, from](qsizetype i) {
        return fields.at[size_t(from + i)];
    };
    bool ok[7] = {};
    meta.mode = at(0).toUInt(&ok[0], 8) & 07777;
    meta.owner = at(1).toUInt(&ok[1]);
    meta.group = at(2).toUInt(&ok[2]);
    meta.accessSeconds = at(3).toLongLong(&ok[3]);
    meta.accessNanoseconds = at(4).toInt(&ok[4]);
    meta.modifySeconds = at(5).toLongLong(&ok[5]);
    meta.modifyNanoseconds = at(6).toInt(&ok[6]);
    // Any field that fails to parse gives false, though meta is already partly overwritten.
    return std::all_of(std::begin(ok), std::end(ok), [](bool b) { return b; });
}

} // namespace Vacuola::JournalFields
