#pragma once

#include "documents/DocumentDraft.h"

#include <QMessageBox>
#include <QObject>

class PrintDatabase;
class QLabel;
class QLineEdit;
class QTableView;
class StringGridModel;
class DocumentService;

// What the order window and the receipt/delivery window say, where their
// entry rules word things differently.
struct LineEntryTexts
{
    struct Box
    {
        QMessageBox::Icon icon;
        QString caption;
        QString text;
    };
    // Shown when Enter is pressed on a barcode while the last line still waits
    // for its quantity; empty: no reminder.
    QString quantityFirst;
    // Shown when "..." is pressed while the last line waits for its quantity.
    QString quantityBeforePick;
    Box duplicateBarcode;
    QString quantityWithoutGoods;
    // Shown (caption "错误") when Enter is pressed in an empty quantity box
    // while a line is chosen; empty: no reminder.
    QString quantityMissing;
};

// The goods lines of an entry window: barcode entry with Enter, goods picked
// in the look-up window, the quantity of the chosen line, line delete, the
// line count and the total. The window owns the controls; this keeps them
// and the draft in step.
class DocumentLineEntry : public QObject
{
    Q_OBJECT

public:
    struct Controls
    {
        QLineEdit *barcode;
        QLineEdit *quantity;
        QTableView *grid;
        QLabel *countPanel;
        QLabel *totalPanel;
    };

    // `repeatedCells` follow the amount on every grid line.
    DocumentLineEntry(DocumentService &service, DocumentKind kind, const Controls &controls,
                      const LineEntryTexts &texts, const QStringList &repeatedCells, QWidget *window);

    DocumentDraft &draft() { return m_draft; }
    StringGridModel *model() const { return m_model; }

    void enterBarcode();
    // Opens the goods look-up of the document's kind.
    void pickGoods();
    void deleteLine();
    void clear();
    // Replaces the lines (an imported order).
    void replaceLines(const QList<DocumentLine> &lines);
    // The quantity box's Enter: back to the barcode, the quantity applied again.
    void confirmQuantity();

    // "导出": the document's header cells, then grid columns 1 to 10 and "未审核".
    void exportLines(const QString &sheetName, const QString &personTitle, const QStringList &headerCells);
    // "打印": the lines through the report's print table, with its parameters.
    void printLines(PrintDatabase &printDb, const QString &report, const QHash<QString, QString> &parameters);

private:
    void quantityTyped();
    void lineClicked();
    void addPicked(const QString &code);
    void refresh(int selectRow);
    // One line's cells and the totals, after its quantity changed.
    void refreshLine(int row);
    void showCounts();
    int selectedRow() const;
    void setQuantityText(const QString &text);
    void show(QMessageBox::Icon icon, const QString &caption, const QString &text);
    bool lastLineAwaitsQuantity() const;

    DocumentService &m_service;
    DocumentDraft m_draft;
    Controls m_controls;
    LineEntryTexts m_texts;
    QStringList m_repeatedCells;
    QWidget *m_window;
    StringGridModel *m_model;
    bool m_settingQuantity = false;
};
