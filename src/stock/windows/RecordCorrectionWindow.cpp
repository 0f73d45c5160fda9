/*
 * Dialog that loads one register or stock record by its CorrectionKey, lets the user edit it and
 * saves it through RecordCorrectionService. load fills the fields and keeps the record as read in
 * m_loaded. save later passes m_loaded with the edited record, first to learn the stock change the
 * edit would make, which the user must confirm, and then to save. In stock mode two fields change
 * meaning: the handler box holds the retail price and the entry-date box holds the handler. The
 * amount box is recomputed from price and quantity.
 */
#include "stock/windows/RecordCorrectionWindow.h"

#include "common/windows/Controls.h"
#include "common/windows/Messages.h"
#include "masterdata/DefinitionListService.h"
#include "pinyin/ShortCode.h"
#include "stock/RegisterLineStock.h"
#include "values/AppClock.h"
#include "values/DateText.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kError = QStringLiteral("错误");

}

RecordCorrectionWindow::RecordCorrectionWindow(Database &db, const CorrectionKey &key, const QString &operatorId,
                                               QWidget *parent)
    : QDialog(parent)
    , m_db(db)
    , m_key(key)
    , m_operator(operatorId)
    , m_service(db)
{
    setObjectName(QStringLiteral("TForm30"));
    setWindowTitle(QStringLiteral("数据修改"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto *save = namedButton(QStringLiteral("BitBtn1"), QStringLiteral("保存"), this);
    auto *back = namedButton(QStringLiteral("BitBtn3"), QStringLiteral("返回"), this);
    auto *hint = new QLabel(QStringLiteral("友情提示：当保存成功后请点击显示数据或本月数据进行表格刷新"));
    hint->setStyleSheet(QStringLiteral("color: red"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(buildFields());
    layout->addWidget(hint);
    layout->addLayout(buttonRow({save, back}));
    resize(723, 408);

    connect(save, &QPushButton::clicked, this, &RecordCorrectionWindow::save);
    connect(back, &QPushButton::clicked, this, &QDialog::reject);
}

QGroupBox *RecordCorrectionWindow::buildFields()
{
    // The group's caption names the table being corrected.
    m_group = named(new QGroupBox(RecordCorrectionService::caption(m_key.table)), "LX");
    const bool stock = m_key.table == CorrectionTable::Stock;
    m_keyField = asciiOnly(named(new QLineEdit, "tm"));
    m_name = named(new QLineEdit, "mc");
    m_shortCode = named(new QLineEdit, "jm");
    m_category = named(new QComboBox, "fl");
    m_size = named(new QComboBox, "gg");
    m_unit = named(new QComboBox, "dw");
    m_priceField = named(new QLineEdit, "dj");
    m_quantity = asciiQuantity(named(new QLineEdit, "sl"));
    m_amount = named(new QLineEdit, "zje");
    m_handler = named(new QLineEdit, "jbr");
    // In stock mode this box holds the retail price, so it accepts only digits and points.
    if (stock)
        digitsAndPoints(m_handler);
    m_entryDate = named(new QLineEdit, "rdrq");
    m_changeDate = named(new QLineEdit, "xgrq");
    m_partner = named(new QLineEdit, "gk");
    m_remark = named(new QLineEdit, "bz");
    for (QComboBox *box : {m_category, m_size, m_unit})
        box->setEditable(true);
    // These fields can't be typed into; the short code and the amount are filled by code instead.
    for (QLineEdit *field : {m_keyField, m_shortCode, m_priceField, m_amount, m_entryDate, m_changeDate})
        field->setReadOnly(true);
    // The change date shows today by the application clock; save does not read this box and passes
    // the date itself.
    m_changeDate->setText(DateText::day(AppClock::today()));

    // In stock mode the two fields carry the retail price and the handler.
    m_handlerLabel = new QLabel(stock ? QStringLiteral("零售价") : QStringLiteral("经办人"));
    m_entryDateLabel = new QLabel(stock ? QStringLiteral("经办人") : QStringLiteral("录单日期"));

    const std::pair<QLabel *, QWidget *> fields[] = {
        {new QLabel(QStringLiteral("条码")), m_keyField},   {new QLabel(QStringLiteral("名称")), m_name},
        {new QLabel(QStringLiteral("简码")), m_shortCode},  {new QLabel(QStringLiteral("分类")), m_category},
        {new QLabel(QStringLiteral("规格")), m_size},       {new QLabel(QStringLiteral("单位")), m_unit},
        {new QLabel(QStringLiteral("单价")), m_priceField}, {new QLabel(QStringLiteral("数量")), m_quantity},
        {new QLabel(QStringLiteral("总额")), m_amount},     {m_handlerLabel, m_handler},
        {m_entryDateLabel, m_entryDate},                   {new QLabel(QStringLiteral("修改日期")), m_changeDate},
        {new QLabel(QStringLiteral("供应商/客户")), m_partner}, {new QLabel(QStringLiteral("说明")), m_remark},
    };
    // Three label and field pairs share a grid row: the fourth pair, 分类, lands in row 1 at columns
    // 0 and 1, and the ninth, 总额, in row 2 at columns 4 and 5.
    constexpr int kFieldsPerRow = 3;
    auto *grid = new QGridLayout(m_group);
    int position = 0;
    for (const auto &[label, field] : fields) {
        label->setBuddy(field);
        grid->addWidget(label, position / kFieldsPerRow, (position % kFieldsPerRow) * 2, Qt::AlignRight);
        grid->addWidget(field, position / kFieldsPerRow, (position % kFieldsPerRow) * 2 + 1);
        ++position;
    }

    // textChanged also fires when load sets the name, which is why load sets the stored short code
    // only after the name.
    connect(m_name, &QLineEdit::textChanged, this, [this](const QString &name) { m_shortCode->setText(shortCode(name)); });
    connect(m_priceField, &QLineEdit::textEdited, this, [this] { recomputeAmount(true); });
    // Passing false picks the quantity wording of the error message.
    connect(m_quantity, &QLineEdit::textEdited, this, [this] { recomputeAmount(false); });
    return m_group;
}

void RecordCorrectionWindow::open(QWidget *parent, Database &db, const CorrectionKey &key, const QString &operatorId)
{
    // If the load fails or the record is gone, the dialog is never shown.
    RecordCorrectionWindow window(db, key, operatorId, parent);
    if (window.load())
        window.exec();
}

bool RecordCorrectionWindow::load()
{
    std::optional<CorrectionRecord> record;
    // A failure that attempt has already reported returns false, as a missing record does below.
    if (!Messages::attempt(this, [&] { record = m_service.load(m_key); }))
        return false;
    if (!record) {
        Messages::warning(this, QStringLiteral("提示"), QStringLiteral("要修改的记录已不存在"));
        return false;
    }
    // The definition lists are filled in their own attempt; if that fails, the record still loads
    // and each box shows just its own value.
    Messages::attempt(this, [this] {
        DefinitionListService definitions(m_db);
        const std::pair<QComboBox *, DefinitionTable> lists[] = {{m_category, DefinitionTable::Categories},
                                                                 {m_size, DefinitionTable::Sizes},
                                                                 {m_unit, DefinitionTable::Units}};
        for (const auto &[box, table] : lists)
            box->addItems(definitions.storedValues(table));
    });
    const bool stock = m_key.table == CorrectionTable::Stock;
    // m_loaded keeps the record as read, for save to pass next to the edited one.
    m_loaded = *record;
    m_price = record->price;
    m_keyField->setText(record->key);
    m_name->setText(record->name);
    // The stored short code stands until the name is changed.
    m_shortCode->setText(record->shortCode);
    m_category->setEditText(record->category);
    m_size->setEditText(record->size);
    m_unit->setEditText(record->unit);
    m_priceField->setText(record->price.toPlainText());
    m_quantity->setText(record->quantity);
    // The amount box is computed from price times quantity rather than loaded.
    recomputeAmount(false);
    m_handler->setText(stock ? record->retail.toPlainText() : record->handler);
    m_entryDate->setText(stock ? record->handler : record->entryDate);
    m_partner->setText(record->partner);
    m_remark->setText(record->remark);
    return true;
}

void RecordCorrectionWindow::recomputeAmount(bool priceChanged)
{
    const QString priceText = m_priceField->text().trimmed();
    const QString quantityText = m_quantity->text().trimmed();
    // With either box empty, the amount stays as it is and no warning is shown.
    if (priceText.isEmpty() || quantityText.isEmpty())
        return;
    const std::optional<Money> price = Money::parse(priceText);
    bool whole = false;
    // The quantity must be whole within int: "3" with price 2.50 shows 7.50 in currency form,
    // while "3.5" warns and leaves the amount unchanged.
    const int quantity = quantityText.toInt(&whole);
    if (!price || !whole) {
        Messages::warning(this, kError,
                          priceChanged ? QStringLiteral("输入金额错误，请重新输入") : QStringLiteral("输入错误，请重新输入"));
        return;
    }
    // The save refuses an amount out of range; until then the box shows none.
    const std::optional<Money> amount = price->times(quantity);
    m_amount->setText(amount ? amount->toCurrencyText() : QString());
}

void RecordCorrectionWindow::save()
{
    // Only the editable fields are copied; key, price, amount and dates stay at their defaults in
    // the record sent to the service.
    CorrectionRecord record;
    record.name = m_name->text();
    record.shortCode = m_shortCode->text();
    record.category = m_category->currentText();
    record.size = m_size->currentText();
    record.unit = m_unit->currentText();
    record.quantity = m_quantity->text();
    record.partner = m_partner->text();
    record.remark = m_remark->text();
    if (m_key.table == CorrectionTable::Stock) {
        try {
            // typedRetail throws UserError for retail text it refuses; the warning shows and
            // nothing is saved.
            record.retail = RecordCorrectionService::typedRetail(m_handler->text());
        } catch (const UserError &refusal) {
            Messages::warning(this, refusal.caption(), refusal.message());
            return;
        }
        // The entry-date box is read-only, so in stock mode the handler saved is the one loaded.
        record.handler = m_entryDate->text();
    } else {
        record.handler = m_handler->text();
    }
    std::optional<PlannedStockChange> planned;
    // The service first reports the stock change this edit would make, if any; a failure stops the
    // save here.
    if (!Messages::attempt(this, [&] { planned = m_service.plannedStockChange(m_key, m_loaded, record); }))
        return;
    // With no planned change there is no question; answering no cancels the save and keeps the
    // dialog open.
    if (planned && !Messages::askYesNo(this, QStringLiteral("提示"), planned->confirmationText(), QMessageBox::Question))
        return;
    // The record as read goes with the edit so the service works from the values the user saw, and
    // today's date is passed as the change date.
    if (!Messages::attempt(this, [&] { m_service.save(m_key, m_loaded, record, m_operator, AppClock::today()); }))
        return;
    Messages::information(this, QStringLiteral("提示"), QStringLiteral("数据修改成功,请点击显示所有数据进行表格刷新"));
    accept();
}
