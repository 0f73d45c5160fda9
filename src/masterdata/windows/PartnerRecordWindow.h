#pragma once

#include "masterdata/PartnerService.h"

#include <QDialog>

#include <array>
#include <optional>

// One customer or supplier on its kind's page: 客户添加 (N16) and 供应商添加
// (N23) add one, the partner list's 修改记录 changes one and a double-click
// in that list shows one.
class PartnerRecordWindow : public QDialog
{
    Q_OBJECT

public:
    enum class Mode { Add, Change, View };

    PartnerRecordWindow(Database &db, PartnerKind kind, Mode mode, QWidget *parent = nullptr);

    // N16, N23 and the list's 添加记录.
    static void openForAdding(QWidget *parent, Database &db, PartnerKind kind);
    // 修改记录 and double-click: the partner as saved, or nullopt when the
    // window was left without saving or the partner no longer exists.
    static std::optional<PartnerRecord> openRecord(QWidget *parent, Database &db, PartnerKind kind,
                                                   const QString &code, Mode mode);

    // What the openers do before showing the window: the drop-downs' choices,
    // then a new code, or the stored partner.
    void prepareNew();
    void prepareRecord(const PartnerRecord &partner);

    PartnerRecord fields() const;

private:
    QWidget *buildPage();
    QWidget *buildTab(std::initializer_list<PartnerField> fields);
    void loadChoices();
    void setField(PartnerField field, const QString &text);
    void save();

    PartnerService m_service;
    Mode m_mode;
    std::array<QWidget *, PartnerFieldCount> m_fields{};
};
