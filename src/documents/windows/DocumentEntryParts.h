#pragma once

#include "common/session/Session.h"
#include "common/windows/Messages.h"
#include "documents/DocumentService.h"
#include "reports/SpreadsheetExport.h"

#include <QDate>
#include <QHash>
#include <QStringList>

#include <initializer_list>

class QComboBox;
class QDateEdit;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QTableView;
class QWidget;

// Controls the order and the receipt/delivery windows build alike.

// The big title that names the window's mode.
QLabel *titleLabel(const char *name, const QString &text);
// A drop-down the operator may also type into.
QComboBox *editableList(const char *name);
void fillList(QComboBox *box, const QStringList &values);
QDateEdit *dateField(const char *name, const QDate &date);
// A whole-number quantity: digits only (a point refused with a message), as
// many as a line can hold.
QLineEdit *quantityField(const char *name);
// The tool bar's buttons, left to right.
QHBoxLayout *toolRow(std::initializer_list<QWidget *> buttons);
// A field with its "..." picker right beside it.
QHBoxLayout *withButton(QWidget *field, QWidget *button);
// The line grid: whole rows chosen, a fresh StringGridModel with the titles.
QTableView *lineGrid(const char *name, const QStringList &titles, QWidget *parent);

// Runs a save: a refusal is shown as a notice, any other failure as an
// error, and false returned, so that the window keeps its lines.
template<typename Save>
bool refusableSave(QWidget *window, Save &&save)
{
    try {
        save();
        return true;
    } catch (const DocumentRefusal &refusal) {
        Messages::show(window, QMessageBox::Information, refusal.caption(), refusal.message());
    } catch (const UserError &error) {
        Messages::error(window, error.caption(), error.message());
    }
    return false;
}

// Saves through the service: a refusal is shown and false returned (the
// window keeps its lines); success names the number the document got.
bool saveDocument(QWidget *window, DocumentService &service, DocumentKind kind, const DocumentHeader &header,
                  const QList<DocumentLine> &lines);

// The parameters of the order and document reports: operator, person, the
// kind as title, partner and number, each with its caption.
QHash<QString, QString> printParameters(const Session &session, DocumentKind kind, const QString &person,
                                        const QString &partner, const QString &numberCaption,
                                        const QString &number);
QHash<QString, QString> printParameters(const Session &session, const QString &kindName, bool purchase,
                                        const QString &person, const QString &partner, const QString &numberCaption,
                                        const QString &number);

// One document as a sheet: the header cells (number, partner, person, date)
// on every row, then grid columns 1 to 10 of a line grid, then the status.
SpreadsheetLayout documentSheet(const QString &sheetName, const QString &personTitle, const QStringList &headerCells,
                                const QString &status);
