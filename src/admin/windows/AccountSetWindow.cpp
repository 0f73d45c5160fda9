/*
 * Shows the list of account sets and lets the user create one or delete one. The name and code
 * boxes can be filled by hand or by double-clicking a row. open() builds the window, loads the
 * list before the window shows, and tells the caller whether the program must end. A successful
 * create or delete accepts the dialog. If config.ini is missing during a create, the dialog
 * finishes with EndProgram. remove() acts only on a code that appears in the rows the model
 * currently holds, so the list read by reload() decides which codes can be deleted.
 */
#include "admin/windows/AccountSetWindow.h"

#include "common/windows/Controls.h"
#include "common/windows/LockTimer.h"
#include "common/windows/Messages.h"
#include "config/AppConfig.h"
#include "db/DbError.h"
#include "grid/StringGridModel.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Indexes into each model row. The order must match the headers given to StringGridModel and the
// order reload() builds rows in: code, name, creation time.
enum Column { CodeColumn, NameColumn, CreatedColumn };

}

AccountSetWindow::AccountSetWindow(const ConnectionSettings &settings, const QString &inUseCode,
                                   const QString &operatorId, QWidget *parent)
    : QDialog(parent)
    , m_service(settings)
    , m_inUseCode(inUseCode)
    , m_operatorId(operatorId)
    , m_model(new StringGridModel({QStringLiteral("帐套编号"), QStringLiteral("帐套名称"), QStringLiteral("帐套创建时间")}, this))
    , m_grid(listView("DBGrid1", m_model, this))
    , m_name(named(new QLineEdit(this), "ztm"))
    , m_code(asciiOnly(named(new QLineEdit(this), "ztbh")))
{
    setObjectName(QStringLiteral("TForm13"));
    setWindowTitle(QStringLiteral("帐套管理"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    m_grid->setColumnWidth(CodeColumn, 80);
    m_grid->setColumnWidth(NameColumn, 90);
    m_grid->setColumnWidth(CreatedColumn, 102);

    auto *createButton = namedButton(QStringLiteral("BitBtn1"), QStringLiteral("创建"), this);
    auto *deleteButton = namedButton(QStringLiteral("BitBtn2"), QStringLiteral("删除"), this);
    auto *warning = named(new QLabel(QStringLiteral("请勿删除系统帐套，否则数据将会全部丢失"), this), "Label1");
    warning->setStyleSheet(QStringLiteral("color: red"));

    auto *group = new QGroupBox(QStringLiteral("帐套创建"), this);
    auto *fields = new QGridLayout(group);
    fields->addWidget(m_grid, 0, 0, 1, 4);
    fields->addWidget(new QLabel(QStringLiteral("帐套名称"), group), 1, 0);
    fields->addWidget(m_name, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("帐套编号"), group), 1, 2);
    fields->addWidget(m_code, 1, 3);
    fields->addLayout(buttonRow({createButton, deleteButton}), 2, 0, 1, 4);
    fields->addWidget(warning, 3, 0, 1, 4);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    resize(460, 360);

    connect(m_grid, &QTableView::doubleClicked, this, &AccountSetWindow::rowDoubleClicked);
    connect(createButton, &QPushButton::clicked, this, &AccountSetWindow::create);
    connect(deleteButton, &QPushButton::clicked, this, &AccountSetWindow::remove);
    // F2 locks the program here too; this window does not restart the countdown.
    new QShortcut(QKeySequence(Qt::Key_F2), this, &LockTimer::lockNow);
}

bool AccountSetWindow::open(QWidget *parent, const ConnectionSettings &settings, const QString &inUseCode,
                            const QString &operatorId)
{
    // The window lives on the stack for one modal run, and reload() fills the grid before exec()
    // shows it. Only EndProgram (2) gives true; accept (1) and reject (0) both give false.
    AccountSetWindow window(settings, inUseCode, operatorId, parent);
    window.reload();
    return window.exec() == EndProgram;
}

void AccountSetWindow::reload()
{
    Messages::attempt(this, [this] {
        // All rows are collected first, then handed to the model in one setRows call.
        QList<QStringList> rows;
        for (const AccountSetEntry &entry : m_service.list())
            rows << QStringList{entry.code, entry.name, entry.createdAt};
        m_model->setRows(std::move(rows));
    });
}

void AccountSetWindow::rowDoubleClicked(const QModelIndex &index)
{
    // When the model reports itself blank, no row is read and the boxes keep what was typed.
    if (m_model->isBlank())
        return;
    const QStringList &row = m_model->rows().at(index.row());
    // value() gives an empty string for a missing column instead of failing.
    m_name->setText(row.value(NameColumn));
    m_code->setText(row.value(CodeColumn));
}

void AccountSetWindow::create()
{
    // Both inputs are trimmed, so " 002 " is treated as "002" here and in remove().
    const QString code = m_code->text().trimmed();
    const QString name = m_name->text().trimmed();
    // An empty or unusable code or name cannot become a database: refused
    // before anything is written, and the window stays for a corrected try.
    if (name.isEmpty() || !AccountSetService::checkCode(code).isEmpty()) {
        Messages::plain(this, QStringLiteral("创建失败"));
        return;
    }
    // The new account set's administrator gets the default password of config.ini.
    if (Messages::configFileMissing(this)) {
        // The dialog ends with EndProgram, so open() returns true and the caller closes the main
        // window.
        done(EndProgram);
        return;
    }
    try {
        m_service.create(code, name, AppConfig::defaultPassword(), m_operatorId);
    } catch (const UserError &refusal) {
        Messages::plain(this, refusal.message());
        return;
    }
    Messages::plain(this, QStringLiteral("创建成功"));
    // Accepting closes the window, and open() returns false, so the program carries on.
    accept();
}

void AccountSetWindow::remove()
{
    // The confirmation comes before the code is checked, so a declined question does nothing at
    // all.
    if (!Messages::askOkCancel(this, QStringLiteral("警告"), QStringLiteral("删除帐套后将无法恢复，您确定要继续操作吗?"),
                               QMessageBox::Warning))
        return;
    const QString code = m_code->text().trimmed();
    // The code counts only if it is non-empty and exactly equals some row's code. For example,
    // with rows "001" and "002", the input " 002 " matches, while an empty box never does.
    bool listed = false;
    for (const QStringList &row : m_model->rows())
        listed = listed || (!code.isEmpty() && row.value(CodeColumn) == code);
    if (!listed) {
        Messages::warning(this, QStringLiteral("提示"), QStringLiteral("请选择表中数据"));
        return;
    }
    try {
        // The running login's code goes along, so the service can tell it apart from the set being
        // deleted.
        m_service.remove(code, m_inUseCode, m_operatorId);
    } catch (const AccountSetError &refusal) {
        Messages::warning(this, QStringLiteral("提示"), refusal.message());
        return;
    } catch (const DbError &) {
        Messages::show(this, QMessageBox::Question, QStringLiteral("提示"), QStringLiteral("删除操作失败"));
        return;
    }
    Messages::information(this, QStringLiteral("提示"), QStringLiteral("删除操作成功"));
    accept();
}
