/*
 * Implements the base of the order and receipt/delivery entry windows. The constructor builds the
 * number, person, date and operator fields. load fills the drop-downs, first through the subclass
 * hook fillLists and then the person list, and proposes a number. The save, export and print
 * helpers combine those fields with the goods lines in m_lines, so a subclass must create m_lines
 * before any of them runs. The partner always comes from the subclass through partner() and
 * setPartner().
 */
#include "documents/windows/DocumentWindow.h"

#include "common/windows/CommandAccess.h"
#include "common/windows/Controls.h"
#include "common/windows/LockTimer.h"
#include "common/windows/Messages.h"
#include "documents/windows/DocumentEntryParts.h"
#include "documents/windows/DocumentLineEntry.h"
#include "reports/windows/LookupWindow.h"
#include "values/AppClock.h"
#include "values/DateText.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>

DocumentWindow::DocumentWindow(Database &db, PrintDatabase &printDb, const Session &session, DocumentKind kind,
                               QWidget *parent)
    : QDialog(parent)
    , m_db(db)
    , m_printDb(printDb)
    , m_session(session)
    , m_kind(kind)
    , m_service(db)
    , m_number(new QLineEdit)
    , m_person(editableList(""))
    , m_date(dateField("", AppClock::today()))
    , m_operator(new QLineEdit(session.userId))
{
    // Clears only the context-help flag and adds the maximize button, keeping every other flag the
    // dialog already had.
    setWindowFlags((windowFlags() & ~Qt::WindowContextHelpButtonHint) | Qt::WindowMaximizeButtonHint);
    asciiOnly(m_number);
    // The operator shows the session's user id and cannot be edited, so typedHeader always reports
    // the logged-in user.
    m_operator->setReadOnly(true);
    LockTimer::watch(this);
}

bool DocumentWindow::mayEnter(QWidget *parent, const Session &session, DocumentKind kind)
{
    // Maps each of the four kinds to its entry command. The empty fallback is reached only for a
    // value outside the switch, and it is passed on to mayOpen as it is.
    const QString command = [kind] {
        switch (kind) {
        case DocumentKind::PurchaseOrder:
            return QStringLiteral("M14");
        case DocumentKind::PurchaseReceipt:
            return QStringLiteral("m15");
        case DocumentKind::SalesOrder:
            return QStringLiteral("M24");
        case DocumentKind::SalesDelivery:
            return QStringLiteral("M25");
        }
        return QString();
    }();
    return CommandAccess::mayOpen(parent, session, command, documentKind(kind).name);
}

bool DocumentWindow::load()
{
    // The steps run in order inside Messages::attempt, so a failure in any of them ends load with
    // false and leaves the later steps undone.
    return Messages::attempt(this, [this] {
        fillLists();
        fillList(m_person, m_service.staffNames());
        // The proposal is based on today's date from AppClock, not on the date field, which the
        // user may already have changed.
        m_number->setText(m_service.proposeNumber(m_kind, AppClock::today()));
    });
}

DocumentHeader DocumentWindow::typedHeader() const
{
    DocumentHeader header;
    header.number = m_number->text();
    header.partner = partner();
    header.person = m_person->currentText();
    header.date = m_date->date();
    header.operatorId = m_operator->text();
    return header;
}

void DocumentWindow::saveAndClose(const DocumentHeader &header)
{
    // A refusal returns here without clearing, so the lines stay in the grid to be corrected and
    // saved again.
    if (!saveDocument(this, m_service, m_kind, header, m_lines->draft().lines()))
        return;
    m_lines->clear();
    accept();
}

void DocumentWindow::pickPartner(LookupKind purchaseLookup, LookupKind salesLookup)
{
    // Purchase kinds use the first lookup and sales kinds the second. A pick writes the first cell
    // of the chosen row into the partner through the subclass's setPartner.
    LookupWindow lookup(m_db, documentKind(m_kind).purchase ? purchaseLookup : salesLookup,
                        [this](const LookupPick &pick) { setPartner(pick.row.value(0)); }, this);
    lookup.exec();
}

void DocumentWindow::exportLines(const QString &sheetName, const QString &personTitle)
{
    // The header values go out in the order number, partner, person, and date as day text.
    m_lines->exportLines(sheetName, personTitle,
                         {m_number->text(), partner(), m_person->currentText(), DateText::day(m_date->date())});
}

void DocumentWindow::print(const QString &report, const QString &numberCaption)
{
    m_lines->printLines(m_printDb, report,
                        printParameters(m_session, m_kind, m_person->currentText(), partner(), numberCaption,
                                        m_number->text()));
}
