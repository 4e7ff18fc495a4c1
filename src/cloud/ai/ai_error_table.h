#pragma once

// A feature's fixed failures as data: the service's error name and, for each case number, the
// sentence the user reads. A case that carries the server's own words shows them instead of
// its sentence. A feature's table lists the shared cases (AIServiceError) it reports, in its
// own order: a case's number is its place in that list. Pure value; any thread once built.

#include "cloud/ai/ai_service_error.h"
#include "cloud/ai/ai_service_failure.h"

#include <QString>

#include <utility>
#include <vector>

namespace frambolt {

struct AIErrorText {
    int code = 0;
    QString text;
};

struct AIErrorCase {
    AIServiceError error;
    QString text;
};

class AIErrorTable {
public:
    AIErrorTable(QString domain, std::vector<AIErrorText> texts)
        : m_domain(std::move(domain)), m_texts(std::move(texts))
    {
    }

    // The feature's cases in its order; each case's number is its place.
    AIErrorTable(QString domain, const std::vector<AIErrorCase>& cases)
        : m_domain(std::move(domain))
    {
        for (const AIErrorCase& entry : cases) {
            m_texts.push_back({int(m_cases.size()), entry.text});
            m_cases.push_back(entry.error);
        }
    }

    const QString& domain() const { return m_domain; }

    // The case's number in this feature; -1 for a case the feature does not report.
    int code(AIServiceError error) const
    {
        for (std::size_t i = 0; i < m_cases.size(); ++i)
            if (m_cases[i] == error)
                return int(i);
        return -1;
    }

    // The case's sentence; a non-empty `message` (the server's words) stands in for it.
    QString description(int code, const QString& message = {}) const
    {
        if (!message.isEmpty())
            return message;
        for (const AIErrorText& entry : m_texts)
            if (entry.code == code)
                return entry.text;
        return {};
    }

    AIServiceFailure failure(int code, const QString& message = {}) const
    {
        return {AIServiceFailure::Kind::service, m_domain, code, description(code, message)};
    }

    QString description(AIServiceError error, const QString& message = {}) const
    {
        return description(code(error), message);
    }
    AIServiceFailure failure(AIServiceError error, const QString& message = {}) const
    {
        return failure(code(error), message);
    }

private:
    QString m_domain;
    std::vector<AIErrorText> m_texts;
    std::vector<AIServiceError> m_cases; // the typed cases in order; empty for a numbered table
};

} // namespace frambolt
