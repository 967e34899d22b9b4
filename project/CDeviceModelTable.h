#pragma once
// The built-in table of Lumio module models and the feature queries on it.
//
// A project stores only its model's name and its screen rotation; every
// capability is looked up here by that name at that rotation, first
// matching row in table order. A name without a row at the rotation is no
// error: it answers 250 MB of disk and no optional feature.
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

// One row of the table.
struct my_DevModel {
    int32_t m_nWidth = 0;       // page width at this row's rotation
    int32_t m_nHeight = 0;      // page height at this row's rotation
    int32_t m_nRotation = 0;    // 0 or 90
    QString m_strModelName;     // compared exactly
    int32_t m_bSysFont = 0;     // built-in system fonts
    int32_t m_bGuiKeyboard = 0; // built-in GUI keyboards and dialogs
    int32_t m_bNetwork = 0;     // network interface
    int32_t m_bUserBin = 0;     // runs the project's Lua scripts
    int32_t m_nDiskSizeMB = 0;  // 14, 242 or 250
    int32_t m_bAutoWidth = 0;   // project fonts with automatic width
    int32_t m_bDbcsWidth = 0;   // separate width for double-byte characters
    int32_t m_bNewControl = 0;  // the newer element kinds and options
    int32_t m_bCmdFormat = 0;   // serial command format and time-out settings
    int32_t m_bLibIcon = 0;     // icon libraries
    int32_t m_bPng = 0;         // PNG icons with transparency
    int32_t m_bTtf = 0;         // renders TrueType fonts itself
};

class CDeviceModelTable {
public:
    // Disk size answered for a model without a row.
    static constexpr int kUnknownDiskSizeMB = 250;

    // Empties the table and appends the built-in rows in their fixed order.
    void BuildDeviceModelTable();
    // Appends one row from its sixteen column values.
    void AddDeviceModel(int width, int height, int rotation, const QString& name, int sysFont, int guiKeyboard,
                        int network, int userBin, int diskSizeMB, int autoWidth, int dbcsWidth, int newControl,
                        int cmdFormat, int libIcon, int png, int ttf);

    const QList<my_DevModel>& Rows() const { return m_rows; }

    // The first row of that name at that rotation; width and height are not
    // compared. nullptr when there is none.
    const my_DevModel* FindRow(const QString& name, int rotation) const;

    // Column queries: the row's value, or the default (250 MB, else 0).
    int GetModelDiskSizeMB(const QString& name, int rotation) const;
    int GetModelAutoWidth(const QString& name, int rotation) const;
    int GetModelDbcsWidth(const QString& name, int rotation) const;
    int GetModelSysFont(const QString& name, int rotation) const;
    int GetModelGuiKeyboard(const QString& name, int rotation) const;
    int GetModelNetwork(const QString& name, int rotation) const;
    int GetModelUserBin(const QString& name, int rotation) const;
    int GetModelAutoWidthByName(const QString& name, int rotation) const;
    int GetModelLibIcon(const QString& name, int rotation) const;
    int GetModelPng(const QString& name, int rotation) const;
    int GetModelTtf(const QString& name, int rotation) const;

    // List tests: by name only, whatever the rotation.
    static bool IsBitNModel(const QString& name);
    static bool IsG16InterModel(const QString& name);
    static bool IsModbusSlaveModel(const QString& name);
    static bool IsExtendedAttrModelName(const QString& name);
    static bool IsSingleListedModel(const QString& name);
    // The model whose firmware answers a command with the extended
    // acknowledge: "Enable ACK" stores 2 in place of 1 for it. Only the
    // first 11 characters of the name are compared.
    static bool IsExtendedAckModel(const QString& name);

    // A feature by its name ("BitN", "G16INTER", "AutoWidth", "png",
    // "LibICON", "TTF", "GUIKeyboard", "SysFont", "NewControl",
    // "ModbusSlave", compared exactly); 0 without a row at the rotation or
    // for an unknown feature name.
    int ModelSupports(const QString& name, int rotation, const QString& feature) const;

    // The named lists.
    static const QStringList& BitNModels();
    static const QStringList& G16InterModels();
    static const QStringList& ModbusSlaveModels();
    static const QStringList& ExtendedAttrModels();
    static const QStringList& SingleListedModels();

    // The names of the rows of one screen in table order: the model choices
    // of the project dialogs.
    QStringList ModelNamesForScreen(int width, int height, int rotation) const;

private:
    template <class Column>
    int column(const QString& name, int rotation, Column field, int fallback) const;

    QList<my_DevModel> m_rows;
};

// The module models in force: the application object's table, which it
// builds and installs at start-up; without it, a table of its own, built
// on first use.
const CDeviceModelTable& DeviceModels();
// Installs a table that outlives its use; nullptr goes back to the own one.
void SetDeviceModels(const CDeviceModelTable* table);
