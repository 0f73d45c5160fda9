/*
 * Imports master-data rows of one ImportKind from a spreadsheet or text file. Choosing a file
 * reads it into m_table and lists each file column beside a drop-down of target fields,
 * preselected by title matching. checkRows then runs a dry check that fills m_preview and the
 * preview grid. Changing any mapping or the update check box reruns the check, and 导入 is enabled
 * only when every row passes. importRows writes m_preview under a cancellable progress window and
 * accepts the dialog on success, which open reports to its caller as true.
 */
#include "masterdata/windows/MasterDataImportWindow.h"

#include "common/grid/StringGridModel.h"
#include "common/windows/Controls.h"
#include "common/windows/LockTimer.h"
#include "common/windows/Messages.h"
#include "common/windows/PleaseWaitWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include <new>

namespace {

const QString kHint = QStringLiteral("提示");
// This is the first item in every target box, so box index i means field i-1 and index 0 means -1,
// not imported.
const QString kNotImported = QStringLiteral("（不导入）");
// Shown when checking the rows runs out of memory.
const QString kOutOfMemory = QStringLiteral("内存不足，无法检查这么多行，请把文件分成几个较小的文件再导入");

enum MappingColumn { FileTitle, Target };
// The preview's line number and result lead its columns.
enum PreviewColumn { Line, Result };

}

MasterDataImportWindow::MasterDataImportWindow(Database &db, ImportKind kind, QWidget *parent)
    : QDialog(parent)
    , m_db(db)
    , m_kind(kind)
    , m_import(db, kind)
    , m_path(named(new QLineEdit(this), "wjlj"))
    , m_columns(named(new QTableWidget(0, 2, this), "lpp"))
    , m_updateExisting(named(new QCheckBox(QStringLiteral("更新已有记录"), this), "gxyy"))
    , m_model(new StringGridModel(MasterDataImport::previewTitles(kind), this))
    , m_summary(named(new QLabel(this), "tj"))
    , m_source(named(new QLabel(this), "ly"))
{
    setObjectName(QStringLiteral("ImportForm"));
    setWindowTitle(MasterDataImport::kindWord(kind) + QStringLiteral("导入"));
    setWindowFlags((windowFlags() & ~Qt::WindowContextHelpButtonHint) | Qt::WindowMaximizeButtonHint);

    // Set only by loadFile, after a file has been read successfully.
    m_path->setReadOnly(true);
    auto *choose = namedButton(QStringLiteral("xzwj"), QStringLiteral("选择文件..."), this);
    auto *fileLine = new QHBoxLayout;
    fileLine->addWidget(new QLabel(QStringLiteral("文件"), this));
    fileLine->addWidget(m_path, 1);
    fileLine->addWidget(choose);
    fileLine->addWidget(m_source);

    m_columns->setHorizontalHeaderLabels({QStringLiteral("文件中的列"), QStringLiteral("导入到")});
    m_columns->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_columns->verticalHeader()->hide();
    // Cells are not editable, but the drop-downs placed as cell widgets still work.
    m_columns->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_columns->setFixedWidth(320);

    m_grid = listView("yl", m_model, this);
    m_grid->horizontalHeader()->setDefaultSectionSize(110);
    m_grid->setColumnWidth(Line, 50);
    m_grid->setColumnWidth(Result, 300);

    m_importButton = namedButton(QStringLiteral("dr"), QStringLiteral("导入"), this);
    // Stays disabled until a check passes every row.
    m_importButton->setEnabled(false);
    auto *quit = namedButton(QStringLiteral("tc"), QStringLiteral("退出"), this);

    auto *middle = new QHBoxLayout;
    middle->addWidget(m_columns);
    middle->addWidget(m_grid, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_updateExisting);
    bottom->addWidget(m_summary, 1);
    bottom->addWidget(m_importButton);
    bottom->addWidget(quit);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fileLine);
    layout->addLayout(middle, 1);
    layout->addLayout(bottom);
    resize(1100, 620);

    connect(choose, &QPushButton::clicked, this, &MasterDataImportWindow::chooseFile);
    // The flag is passed to m_import.check, so toggling it reruns the check.
    connect(m_updateExisting, &QCheckBox::toggled, this, &MasterDataImportWindow::checkRows);
    connect(m_importButton, &QPushButton::clicked, this, &MasterDataImportWindow::importRows);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);

    LockTimer::watch(this);
}

bool MasterDataImportWindow::open(QWidget *parent, Database &db, ImportKind kind)
{
    MasterDataImportWindow window(db, kind, parent);
    return window.exec() == QDialog::Accepted;
}

void MasterDataImportWindow::chooseFile()
{
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("选择要导入的文件"), m_path->text(),
                                                      QStringLiteral("表格文件 (*.xlsx *.csv *.txt)"));
    if (!path.isEmpty())
        loadFile(path);
}

bool MasterDataImportWindow::loadFile(const QString &path)
{
    MasterDataImport::Table table;
    // m_table is replaced only after a successful read, so a failed choice keeps the previous file
    // loaded.
    if (!Messages::attempt(this, [&] { table = MasterDataImport::readTable(m_kind, path); }))
        return false;
    if (table.rows.isEmpty()) {
        Messages::warning(this, kHint, MasterDataImport::noRowsMessage(table));
        return false;
    }
    m_table = std::move(table);
    m_path->setText(QDir::toNativeSeparators(path));
    m_source->setText((m_table.sheet.isEmpty() ? QString() : QStringLiteral("工作表“%1”，").arg(m_table.sheet))
                      + QStringLiteral("标题在第 %1 行").arg(m_table.titleLine));
    showColumns();
    checkRows();
    return true;
}

void MasterDataImportWindow::showColumns()
{
    const QList<MasterDataImport::Field> fields = MasterDataImport::fields(m_kind);
    // Gives one field index per file column, with -1 where no title matched.
    const QList<int> matched = MasterDataImport::matchTitles(m_kind, m_table.titles, m_table.hidden);
    m_columns->setRowCount(int(m_table.titles.size()));
    for (int row = 0; row < m_table.titles.size(); ++row) {
        m_columns->setItem(row, FileTitle, new QTableWidgetItem(MasterDataImport::columnLabel(m_table, row)));
        auto *target = new QComboBox(m_columns);
        target->setObjectName(QStringLiteral("dy%1").arg(row));
        target->addItem(kNotImported);
        for (const MasterDataImport::Field &field : fields)
            target->addItem(field.titles.first());
        // A match of 2 selects index 3, the third field; a match of -1 selects 不导入.
        target->setCurrentIndex(matched.at(row) + 1);
        connect(target, &QComboBox::currentIndexChanged, this, &MasterDataImportWindow::checkRows);
        m_columns->setCellWidget(row, Target, target);
    }
}

QList<int> MasterDataImportWindow::chosenMapping() const
{
    QList<int> mapping;
    for (int row = 0; row < m_columns->rowCount(); ++row)
        mapping << static_cast<QComboBox *>(m_columns->cellWidget(row, Target))->currentIndex() - 1;
    return mapping;
}

void MasterDataImportWindow::checkRows()
{
    // Old results are cleared first, so any early return leaves import disabled and the preview
    // empty.
    m_importButton->setEnabled(false);
    m_model->reset();
    m_summary->clear();
    // No file is loaded yet, for example when the check box is toggled first.
    if (m_table.rows.isEmpty())
        return;
    const QList<int> mapping = chosenMapping();
    QList<int> chosen = mapping;
    chosen.removeAll(-1);
    // Example: a mapping of {0, -1, 0} gives chosen {0, 0}. The set has size 1, not 2, so the
    // check is refused.
    if (QSet<int>(chosen.cbegin(), chosen.cend()).size() != chosen.size()) {
        m_summary->setText(QStringLiteral("有两列导入到同一字段，请修改"));
        return;
    }
    const auto check = [&] {
        try {
            m_preview = m_import.check(m_table, mapping, m_updateExisting->isChecked());
        } catch (const std::bad_alloc &) {
            m_preview = {};
            throw UserError(kOutOfMemory);
        }
    };
    if (!Messages::attempt(this, check))
        return;
    // Refused rows lead, so they are seen without scrolling.
    QList<QStringList> refused;
    QList<QStringList> accepted;
    for (const MasterDataImport::Row &row : m_preview.rows)
        (row.action == MasterDataImport::Action::Refused ? refused : accepted)
            << MasterDataImport::previewRow(m_kind, row);
    // Rows can appear out of file order here; the line-number column keeps each row's file line.
    m_model->setRows(refused + accepted);
    const qsizetype total = m_preview.rows.size();
    if (m_preview.refused > 0)
        m_summary->setText(QStringLiteral("共 %1 行，其中 %2 行不能导入（见“处理结果”），请修改文件或调整列的对应")
                               .arg(total)
                               .arg(m_preview.refused));
    else
        m_summary->setText(QStringLiteral("共 %1 行，全部可以导入").arg(total));
    // Importing needs at least one row and no refused rows.
    m_importButton->setEnabled(total > 0 && m_preview.refused == 0);
}

void MasterDataImportWindow::importRows()
{
    PleaseWaitWindow wait(this);
    wait.allowCancel();
    wait.start();
    int written = 0;
    try {
        // The callback updates the progress window and returns false to stop writing once cancel
        // is pressed.
        written = m_import.write(m_preview, [&wait](qint64 done, qint64 total) {
            wait.count(done, total);
            return !wait.cancelRequested();
        });
    } catch (const ImportCancelled &cancelled) {
        wait.finish();
        Messages::information(this, cancelled.caption(), cancelled.message());
        return;
    } catch (const UserError &error) {
        wait.finish();
        Messages::error(this, error.caption(), error.message());
        // Reruns the check, which rebuilds the preview and the import button state.
        checkRows();
        return;
    }
    wait.finish();
    Messages::information(this, kHint, QStringLiteral("导入成功，共导入 %1 条记录").arg(written));
    // Accepting makes open return true, so the caller reloads its data.
    accept();
}
