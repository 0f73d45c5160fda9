#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class Database;

// The nine short lists of values that other windows offer in drop-downs.
enum class DefinitionTable {
    Units,            // DY_SPDW
    Warehouses,       // DY_SPCK
    Categories,       // DY_SPFL
    PaymentMethods,   // DY_FKFS
    Sizes,            // DY_SPGG
    CustomerKinds,    // DY_KH
    SupplierKinds,    // DY_GYS
    PartnerKinds,     // DY_WLDW
    Banks,            // DY_KHYH
};

struct DefinitionList
{
    DefinitionTable which;
    QString table;
    QString valueColumn;   // the column other windows read
    QString title;         // caption of the list in the definitions window
};

// One stored row of a definition table, its texts in columns() order.
// An empty text is stored as NULL, as a data-bound grid stores a cleared cell.
struct DefinitionRow
{
    qint64 id = 0;
    QStringList texts;
};

// Reads and edits the definition tables. Table and column names come only
// from the fixed list below, so no typed text ever reaches the SQL text.
class DefinitionListService
{
public:
    explicit DefinitionListService(Database &db);

    static const QList<DefinitionList> &lists();   // in menu order
    static const DefinitionList &list(DefinitionTable table);
    // The columns the definitions window shows and edits: every column but the identity.
    static QStringList columns(DefinitionTable table);

    QList<DefinitionRow> rows(DefinitionTable table);
    // Returns the new row's ID.
    qint64 insert(DefinitionTable table, const QStringList &texts);
    void update(DefinitionTable table, qint64 id, const QStringList &texts);
    void remove(DefinitionTable table, qint64 id);

    // The choices of every drop-down fed by this list: distinct non-empty
    // values in Chinese dictionary order. Read live, so a value typed in the
    // definitions window is offered at once.
    QStringList values(DefinitionTable table);
    // The non-empty values in the order their rows were stored, for the
    // drop-downs that offer a list as it was typed in.
    QStringList storedValues(DefinitionTable table);

private:
    Database &m_db;
};
