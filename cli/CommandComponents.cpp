/*
 * Holds the command line's connection and export queries, configured from a ConnectionTarget. The
 * constructor configures the export components first, then applies the target's connection
 * profile, and open() adds advice to a failure when no settings file was found.
 */
#include "CommandComponents.h"

#include "advice/ConnectionAdvice.h"
#include "db/ConnectionSettings.h"
#include "db/ConnectionTarget.h"
#include "db/RuntimeError.h"

CommandComponents::CommandComponents(const ConnectionTarget& target) : m_target(target) {
    configureExportComponents(exportComponents());
    applyConnectionTarget(m_database, target);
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
        // With a settings file present, the engine's error passes through unchanged.
        if (m_target.settingsFileFound)
            throw;
        throw RuntimeError(messageWithAdvice(error, m_target) + u'\n' +
                           missingSettingsFileNote(m_target));
    }
}
