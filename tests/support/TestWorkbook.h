/*
 * Builds a minimal .xlsx package in memory and writes it as a zip file with libzip, so a test can
 * hand a reader exactly the workbook XML it wants. The public members are the test's knobs;
 * write() wraps them in fixed boilerplate parts, merges them with any extra parts, and stores
 * everything under one archive name in a temporary folder. Any failure to create, fill or close
 * the archive stops the run with qFatal instead of returning an error.
 */
#pragma once

#include <QByteArray>
#include <QFile>
#include <QMap>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

// An .xlsx package written part by part, for workbooks no program would
// write: the test states the XML it needs and nothing else.
struct TestWorkbook
{
    // Inserted between the <worksheet> tags of xl/worksheets/sheet1.xml exactly as given.
    QByteArray sheet = "<sheetData/>";   // the content of <worksheet> of the first sheet
    QByteArray workbookExtra;            // elements of <workbook> before <sheets>, e.g. <calcPr .../>
    // write() always declares relationships rId1 to rId9, pointing at worksheets/sheet1.xml to
    // sheet9.xml, so an extra sheet must use one of rId2 to rId9 and have its matching part in
    // parts.
    QByteArray sheetsExtra;              // more <sheet> elements; each needs a part below
    QByteArray firstSheetAttributes;     // e.g. state="hidden"
    // When this is empty, no xl/styles.xml is generated, so parts may supply a complete styles
    // part of its own.
    QByteArray styles;                   // the content of <styleSheet>; none when empty
    QStringList sharedStrings;
    QMap<QString, QByteArray> parts;     // further parts, by name

    QString write(const QTemporaryDir &dir, const QString &name) const
    {
        // Generated parts are inserted after the copy, and QMap::insert replaces existing keys, so
        // a part of the same name in parts is overwritten by the generated one.
        QMap<QString, QByteArray> all = parts;
        // The content-types part has no Default or Override entries at all.
        all.insert(QStringLiteral("[Content_Types].xml"),
                   "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>");
        all.insert(QStringLiteral("xl/workbook.xml"),
                   "<?xml version=\"1.0\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                   "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                   + workbookExtra + "<sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\" " + firstSheetAttributes
                   + "/>" + sheetsExtra + "</sheets></workbook>");
        QByteArray relationships = "<?xml version=\"1.0\"?><Relationships "
                                   "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
        // All nine relationships are written whether or not sheetsExtra names any more sheets.
        for (int n = 1; n <= 9; ++n)
            relationships += QStringLiteral("<Relationship Id=\"rId%1\" Target=\"worksheets/sheet%1.xml\" "
                                            "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\"/>")
                                 .arg(n)
                                 .toUtf8();
        all.insert(QStringLiteral("xl/_rels/workbook.xml.rels"), relationships + "</Relationships>");
        all.insert(QStringLiteral("xl/worksheets/sheet1.xml"),
                   "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                       + sheet + "</worksheet>");
        if (!styles.isEmpty())
            all.insert(QStringLiteral("xl/styles.xml"),
                       "<?xml version=\"1.0\"?><styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                           + styles + "</styleSheet>");
        if (!sharedStrings.isEmpty()) {
            QByteArray strings = "<?xml version=\"1.0\"?><sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
            for (const QString &text : sharedStrings)
                strings += "<si><t>" + text.toHtmlEscaped().toUtf8() + "</t></si>";
            all.insert(QStringLiteral("xl/sharedStrings.xml"), strings + "</sst>");
        }

        const QString path = dir.filePath(name);
        // The old file is removed first, and the open also truncates, so nothing from an earlier
        // write survives.
        QFile::remove(path);
        int error = 0;
        zip_t *zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        if (!zip)
            qFatal("cannot create %s", qPrintable(path));
        // Entries go into the archive in the map's key order.
        for (auto part = all.cbegin(); part != all.cend(); ++part) {
            const QByteArray &bytes = part.value();
            // libzip frees its copy once the archive is written.
            void *copy = malloc(size_t(std::max<qsizetype>(bytes.size(), 1)));
            memcpy(copy, bytes.constData(), size_t(bytes.size()));
            // The final argument 1 hands the buffer to libzip, which frees it, so the loop never
            // frees copy itself.
            zip_source_t *source = zip_source_buffer(zip, copy, zip_uint64_t(bytes.size()), 1);
            if (!source || zip_file_add(zip, part.key().toUtf8().constData(), source, ZIP_FL_OVERWRITE) < 0)
                qFatal("cannot add %s", qPrintable(part.key()));
        }
        // The archive is only written to disk here, so a write error surfaces at this call, not in
        // the loop above.
        if (zip_close(zip) != 0)
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }
};
