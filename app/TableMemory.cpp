// CTableMemory: a table's last set-up in QSettings, one group per database and table.
#include "app/TableMemory.h"

#include <memory>

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QUrl>

namespace rowdeck {

namespace {

// The user's own settings file of the remembered tables.
std::unique_ptr<QSettings> OpenSettings() {
    // Each call makes a fresh QSettings, handed over by pointer because the class can be neither
    // copied nor moved.
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                       QStringLiteral("rowdeck"), QStringLiteral("tables"));
}

QString Text(const std::string& str) {
    return QString::fromStdString(str);
}

// A name as one settings key: '/' would open a subgroup, so it is escaped.
QString KeyOf(const std::string& str) {
    // Percent-encoding leaves only ASCII, so fromLatin1 loses nothing: "a/b" becomes "a%2Fb".
    return QString::fromLatin1(QUrl::toPercentEncoding(Text(str)));
}

// Works inside the group the caller has begun. QSettings counts stored entries from 1, so
// columns[0] lands under "columns/1/" and the size under "columns/size".
void WriteColumns(QSettings& settings, const std::vector<ColumnDescriptor>& columns) {
    settings.beginWriteArray(QStringLiteral("columns"), static_cast<int>(columns.size()));
    for (std::size_t i = 0; i < columns.size(); ++i) {
        settings.setArrayIndex(static_cast<int>(i));
        settings.setValue(QStringLiteral("field"), Text(columns[i].strField));
        settings.setValue(QStringLiteral("format"), Text(columns[i].strFormat));
        settings.setValue(QStringLiteral("heading"), Text(columns[i].strHeading));
        settings.setValue(QStringLiteral("alignment"), columns[i].nAlignment);
        settings.setValue(QStringLiteral("width"), columns[i].nWidth);
    }
    settings.endArray();
}

std::vector<ColumnDescriptor> ReadColumns(QSettings& settings) {
    std::vector<ColumnDescriptor> columns;
    // Gives 0 when the group holds no such array, so a table never remembered yields an empty
    // vector, which Recall turns into none.
    const int nColumns = settings.beginReadArray(QStringLiteral("columns"));
    for (int i = 0; i < nColumns; ++i) {
        settings.setArrayIndex(i);
        ColumnDescriptor column;
        column.strField = settings.value(QStringLiteral("field")).toString().toStdString();
        column.strFormat = settings.value(QStringLiteral("format")).toString().toStdString();
        column.strHeading = settings.value(QStringLiteral("heading")).toString().toStdString();
        column.nAlignment = settings.value(QStringLiteral("alignment")).toInt();
        column.nWidth = settings.value(QStringLiteral("width")).toInt();
        // A missing key reads as an empty string, so an entry without a field name is dropped and
        // the columns after it move up.
        if (!column.strField.empty()) {
            columns.push_back(std::move(column));
        }
    }
    settings.endArray();
    return columns;
}

}  // namespace

// Only the name is kept here; each method opens the settings itself, so no QSettings object is
// shared between calls.
CTableMemory::CTableMemory(std::string strDatabase) : m_strDatabase(std::move(strDatabase)) {}

std::string CTableMemory::FileDatabase(const std::string& strPath) {
    const QFileInfo file(Text(strPath));
    // The canonical path resolves symbolic links, so a link and its target share one group. It is
    // empty when the file does not exist, and the absolute path then stands in.
    const QString strCanonical = file.canonicalFilePath();
    return "sqlite:" +
           (strCanonical.isEmpty() ? file.absoluteFilePath() : strCanonical).toStdString();
}

std::string CTableMemory::ServerDatabase(const std::string& strServer,
                                         const std::string& strDatabase) {
    return "sqlserver:" + strServer + "/" + strDatabase;
}

std::string CTableMemory::OdbcDatabase(const std::string& strConnectionString) {
    // The same string gives the same 64 hex digits in every run, but a string that differs in a
    // single character names another database.
    const QByteArray digest = QCryptographicHash::hash(
        QByteArray::fromStdString(strConnectionString), QCryptographicHash::Sha256);
    return "odbc:" + digest.toHex().toStdString();
}

QString CTableMemory::GroupOf(const std::string& strTable) const {
    // Both parts are escaped, so the one bare '/' separates the database's group from the table's.
    return KeyOf(m_strDatabase) + QLatin1Char('/') + KeyOf(strTable);
}

std::optional<TableSetup> CTableMemory::Recall(const std::string& strTable) const {
    const std::unique_ptr<QSettings> pSettings = OpenSettings();
    QSettings& settings = *pSettings;
    settings.beginGroup(GroupOf(strTable));
    TableSetup setup;
    setup.columns = ReadColumns(settings);
    setup.strTable = strTable;
    setup.strDataField = settings.value(QStringLiteral("dataField")).toString().toStdString();
    setup.strOrderBy = settings.value(QStringLiteral("orderBy")).toString().toStdString();
    setup.strOrderByFormat =
        settings.value(QStringLiteral("orderByFormat")).toString().toStdString();
    setup.strHints = settings.value(QStringLiteral("hints")).toString().toStdString();
    setup.strWhere = settings.value(QStringLiteral("where")).toString().toStdString();
    setup.dwFlags = settings.value(QStringLiteral("flags")).toUInt();
    // The one value with a default of its own: an entry without this key shows the bar.
    setup.bIteratorBar = settings.value(QStringLiteral("iteratorBar"), true).toBool();
    settings.endGroup();
    // These three mark an entry as usable. Remember does not check them, so a set-up kept with an
    // empty sort comes back as none.
    if (setup.columns.empty() || setup.strDataField.empty() || setup.strOrderBy.empty()) {
        return std::nullopt;
    }
    return setup;
}

void CTableMemory::Remember(const TableSetup& setup) const {
    const std::unique_ptr<QSettings> pSettings = OpenSettings();
    QSettings& settings = *pSettings;
    // Clears the old entry first, since WriteColumns overwrites only the indexes it uses: after
    // five columns, saving three would leave the keys of entries 4 and 5 behind. It comes before
    // beginGroup because keys are relative to the current group.
    settings.remove(GroupOf(setup.strTable));
    settings.beginGroup(GroupOf(setup.strTable));
    WriteColumns(settings, setup.columns);
    settings.setValue(QStringLiteral("dataField"), Text(setup.strDataField));
    settings.setValue(QStringLiteral("orderBy"), Text(setup.strOrderBy));
    settings.setValue(QStringLiteral("orderByFormat"), Text(setup.strOrderByFormat));
    settings.setValue(QStringLiteral("hints"), Text(setup.strHints));
    settings.setValue(QStringLiteral("where"), Text(setup.strWhere));
    settings.setValue(QStringLiteral("flags"), setup.dwFlags);
    settings.setValue(QStringLiteral("iteratorBar"), setup.bIteratorBar);
    settings.endGroup();
    // Writes the file now, so that it exists when its permissions are set below.
    settings.sync();
    // A filter may hold values of the table: the file is its owner's alone.
    QFile::setPermissions(settings.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void CTableMemory::Forget(const std::string& strTable) const {
    const std::unique_ptr<QSettings> pSettings = OpenSettings();
    // Removing a group's name removes every key beneath it, the columns included; a table with no
    // entry changes nothing.
    pSettings->remove(GroupOf(strTable));
    pSettings->sync();
}

}  // namespace rowdeck
