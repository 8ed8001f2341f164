#include "CommandComponents.h"

#include "db/ConnectionSettings.h"
#include "db/RuntimeError.h"

CommandComponents::CommandComponents() {
    configureExportComponents(exportComponents());
    m_settingsFileFound = applySettingsFile(m_database);
}

CommandComponents::~CommandComponents() = default;

ExportComponents CommandComponents::exportComponents() {
    return {m_database, m_qOrvekMestre, m_qOrvekAnalitico, m_contarRegistro};
}

QString CommandComponents::embeddedDatabaseFile() const {
    return ::embeddedDatabaseFile(m_database);
}

void CommandComponents::open() {
    try {
        m_database.open();
    } catch (const RuntimeError& error) {
        if (m_settingsFileFound)
            throw;
        throw RuntimeError(error.message() + u'\n' + missingSettingsFileNote());
    }
}
