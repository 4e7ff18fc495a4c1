/*
 * Reads, resets, counts and observes token usage as chains of asynchronous document calls, each
 * step running in the callback of the one before. Summary fetches, polls and recordings start at
 * readUsageDocument and, given a profile, pass through ensureCycle, which may commit a cycle
 * change before the caller goes on. A recording then commits its counter and event together, and
 * after a conflict looks for its own event to tell a repeat from a race. These paths share the
 * last good snapshots as a fallback, while a generation and a read number filter late poll
 * replies. Replies that arrive after the service is gone end silently.
 */
#include "cloud/ai_usage_service.h"

#include "cloud/ai_usage_cycle.h"
#include "cloud/ai_usage_document.h"
#include "core/main_thread_check.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <utility>

namespace frambolt {

namespace dv = docvalue;

namespace {

// A cycle check whose snapshot went stale reads and decides again this many times; a
// recording whose first write met a document made meanwhile starts over as often.
constexpr int cycleCheckAttempts = 5;
constexpr int recordAttempts = 3;

// Gives the document's ID for a log entry: "a/b/c" gives "c", and a path without a slash comes
// back whole.
QString lastSegment(const QString& path)
{
    return path.section(QLatin1Char('/'), -1);
}

// The write that changes the usage document only if it is still the one `snapshot` read.
DocumentWrite guardedUpdate(const DocumentSnapshot& snapshot, dv::Fields fields)
{
    DocumentWrite write;
    write.path = snapshot.path;
    // The mask names exactly the keys being written, so the merge leaves the document's other
    // fields alone. It must be built before `fields` is moved into the write.
    QStringList mask;
    for (auto it = fields.begin(); it != fields.end(); ++it)
        mask << QString::fromStdString(it.key());
    write.fields = std::move(fields);
    write.merge = true;
    write.updateMask = mask;
    // The update time is what makes a stale decision fail. Without one there is nothing to
    // compare, so the write only demands that the document exists.
    if (!snapshot.updateTime.isEmpty())
        write.updateTime = snapshot.updateTime;
    else
        write.mustExist = true;
    return write;
}

// The event must not exist yet, which is what makes a repeated send of the same request ID fail
// instead of counting again. The server fills in "createdAt", the field fetchUsageLogEntries sorts
// by, so the order does not depend on client clocks.
DocumentWrite newEvent(const QString& userID, const QString& eventID, dv::Fields fields)
{
    DocumentWrite write;
    write.path = aiusage::eventsCollectionPath(userID) + QLatin1Char('/') + eventID;
    write.fields = std::move(fields);
    write.merge = false;
    write.mustExist = false;
    write.serverTimestampFields = {QStringLiteral("createdAt")};
    return write;
}

} // namespace

FramboltAIUsageService::FramboltAIUsageService(DocumentClient* documents, Clock now,
                                               QObject* parent)
    : QObject(parent), m_documents(documents), m_now(std::move(now)), m_timer(new QTimer(this))
{
    m_timer->setInterval(defaultPollIntervalMs);
    // The timer keeps ticking while paused and only the poll is skipped, so pausing needs no stop
    // and restart of the timer.
    connect(m_timer, &QTimer::timeout, this, [this] {
        if (!m_paused)
            poll();
    });
}

FramboltAIUsageService::~FramboltAIUsageService()
{
    stopObserving();
}

bool FramboltAIUsageService::isConfigured() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_documents && m_documents->hasStore();
}

QDateTime FramboltAIUsageService::now() const
{
    return m_now ? m_now() : QDateTime::currentDateTimeUtc();
}

// Lets local answers keep the rule that no callback runs inside the call that started it. With
// `this` as the context object, work still waiting when the service is destroyed is dropped.
void FramboltAIUsageService::later(std::function<void()> work)
{
    QTimer::singleShot(0, this, std::move(work));
}

void FramboltAIUsageService::readUsageDocument(const QString& userID,
                                               Callback<DocumentSnapshot> done)
{
    const QString path = aiusage::usageDocumentPath(userID);
    QPointer<FramboltAIUsageService> self(this);
    m_documents->get(path, [self, path, done = std::move(done)](auto snapshot) {
        if (!self)
            return;
        if (snapshot) {
            // The copy is stored before the snapshot is moved on to `done`. A successful read of a
            // missing document is stored too, with `exists` false, and can serve as the fallback
            // like any other.
            self->m_lastGoodDocuments[path] = *snapshot;
            done(std::move(snapshot));
            return;
        }
        auto cached = self->m_lastGoodDocuments.find(path);
        if (cached != self->m_lastGoodDocuments.end()) {
            done(cached->second);
            return;
        }
        done(std::unexpected(snapshot.error()));
    });
}

void FramboltAIUsageService::fetchCurrentSummary(const QString& userID,
                                                 const std::optional<FramboltUserProfile>& profile,
                                                 Callback<FramboltAIUsageSummary> done)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!isConfigured()) {
        later([profile, done = std::move(done)] { done(FramboltAIUsageSummary::empty(profile)); });
        return;
    }
    QPointer<FramboltAIUsageService> self(this);
    readUsageDocument(userID, [self, userID, profile, done = std::move(done)](auto snapshot) {
        if (!self)
            return;
        if (!snapshot) {
            done(std::unexpected(snapshot.error()));
            return;
        }
        // The cycle is worked out from the profile, so without one the stored counters are summed
        // as they are and measured against the default limit of 50,000.
        if (!profile) {
            done(FramboltAIUsageSummary::fromUsageData(snapshot->fields, std::nullopt));
            return;
        }
        // A failed cycle check is an error here, since the caller asked for one answer. The poll
        // instead shows the counters it has read.
        self->ensureUsageCycleIsCurrent(userID, *snapshot, *profile, [profile, done](auto current) {
            if (!current) {
                done(std::unexpected(current.error()));
                return;
            }
            done(FramboltAIUsageSummary::fromUsageData(current->fields, profile));
        });
    });
}

void FramboltAIUsageService::fetchUsageLogEntries(
    const QString& userID, int limit, Callback<std::vector<FramboltAIUsageLogEntry>> done)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!isConfigured()) {
        later([done = std::move(done)] { done(std::vector<FramboltAIUsageLogEntry>{}); });
        return;
    }
    const int count = std::max(limit, 1);
    const nlohmann::json query{
        {"from", nlohmann::json::array({{{"collectionId", "events"}}})},
        {"orderBy", nlohmann::json::array(
                        {{{"field", {{"fieldPath", "createdAt"}}}, {"direction", "DESCENDING"}}})},
        {"limit", count}};
    // The key uses the clamped count, so limits of 0 and 1 send the same query and share one
    // cached answer, while a limit of 20 has its own.
    const auto key = std::make_pair(userID, count);
    const auto entries = [](const std::vector<DocumentSnapshot>& documents) {
        std::vector<FramboltAIUsageLogEntry> list;
        list.reserve(documents.size());
        for (const DocumentSnapshot& document : documents)
            list.push_back(
                FramboltAIUsageLogEntry::fromEvent(document.fields, lastSegment(document.path)));
        return list;
    };
    QPointer<FramboltAIUsageService> self(this);
    m_documents->runQuery(aiusage::usageDocumentPath(userID), query,
                          [self, key, entries, done = std::move(done)](auto documents) {
                              if (!self)
                                  return;
                              if (documents) {
                                  // Raw snapshots are kept rather than finished entries, so a
                                  // fresh and a cached answer go through the same conversion.
                                  self->m_lastGoodLogs[key] = *documents;
                                  done(entries(*documents));
                                  return;
                              }
                              // A refusal is an answer about access, not a passing failure, so an
                              // older cached log must not stand in for it.
                              if (documents.error().code != DocumentError::permissionDenied) {
                                  auto cached = self->m_lastGoodLogs.find(key);
                                  if (cached != self->m_lastGoodLogs.end()) {
                                      done(entries(cached->second));
                                      return;
                                  }
                              }
                              done(std::unexpected(documents.error()));
                          });
}

void FramboltAIUsageService::startObserving(
    const QString& userID, const std::optional<FramboltUserProfile>& profile,
    std::function<void(const FramboltAIUsageSummary&)> onChange)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Stopping comes before the configuration check, so the earlier observation ends even when the
    // new one is only answered locally and leaves nothing observed.
    stopObserving();
    if (!isConfigured()) {
        later([profile, onChange = std::move(onChange)] {
            onChange(FramboltAIUsageSummary::empty(profile));
        });
        return;
    }
    // The generation has already gone up once in stopObserving and goes up again here. If the old
    // observation had 4, the new one gets 6, and a late reply carrying 4 no longer matches.
    m_observation = Observation{userID, profile, std::move(onChange), ++m_generation};
    m_timer->start();
    // The first summary comes at once even while paused; the timer's polls wait.
    poll();
}

void FramboltAIUsageService::stopObserving()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_observation.reset();
    ++m_generation;
    m_timer->stop();
}

void FramboltAIUsageService::setObservationPaused(bool paused)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Only the change from paused to running polls at once; repeating the same value starts no
    // extra read. The flag belongs to the service, not to one observation, so it stays set when
    // another user is observed.
    const bool resumed = m_paused && !paused;
    m_paused = paused;
    if (resumed && m_observation)
        poll();
}

void FramboltAIUsageService::setPollInterval(int milliseconds)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_timer->setInterval(milliseconds);
}

void FramboltAIUsageService::poll()
{
    if (!m_observation)
        return;
    // A copy is needed because m_observation may be reset or replaced before the reply arrives. It
    // also keeps `onChange` alive while it runs, even if it calls stopObserving itself.
    const Observation observation = *m_observation;
    const quint64 readNumber = ++m_readsStarted;
    QPointer<FramboltAIUsageService> self(this);
    // A delivery for an observation that was stopped or replaced meanwhile is dropped, and so
    // is a reply that lands after a newer read's: the summary never steps back in time.
    const auto deliver = [self, observation, readNumber](const FramboltAIUsageSummary& summary) {
        if (!self || !self->m_observation ||
            self->m_observation->generation != observation.generation ||
            readNumber < self->m_newestDeliveredRead)
            return;
        // If reads 7 and 8 overlap and 8 is delivered first, this holds 8 and the reply to 7 is
        // dropped. The numbers run on across observations, so they must not be reset when a new
        // one starts.
        self->m_newestDeliveredRead = readNumber;
        observation.onChange(summary);
    };
    readUsageDocument(observation.userID, [self, observation, deliver](auto snapshot) {
        if (!self)
            return;
        if (!snapshot) {
            deliver(FramboltAIUsageSummary::empty(observation.profile));
            return;
        }
        if (!observation.profile) {
            deliver(FramboltAIUsageSummary::fromUsageData(snapshot->fields, std::nullopt));
            return;
        }
        // These fields are kept for the case that the cycle check fails: the observer then still
        // gets the counters just read instead of an error.
        const docvalue::Fields read = snapshot->fields;
        self->ensureUsageCycleIsCurrent(
            observation.userID, *snapshot, *observation.profile,
            [observation, deliver, read](auto current) {
                deliver(FramboltAIUsageSummary::fromUsageData(current ? current->fields : read,
                                                              observation.profile));
            });
    });
}

void FramboltAIUsageService::ensureUsageCycleIsCurrent(const QString& userID,
                                                       const DocumentSnapshot& snapshot,
                                                       const FramboltUserProfile& profile,
                                                       Callback<DocumentSnapshot> done)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    ensureCycle(userID, snapshot, profile, cycleCheckAttempts, std::move(done));
}

// Decides whether the cycle needs a write, commits it under the snapshot's update time and reads
// the result back. After a conflict it calls itself with the fresh snapshot and one attempt less:
// starting at 5, it makes at most five commits with four rereads between them.
void FramboltAIUsageService::ensureCycle(const QString& userID, const DocumentSnapshot& snapshot,
                                         const FramboltUserProfile& profile, int attemptsLeft,
                                         Callback<DocumentSnapshot> done)
{
    using Action = aiusage::CycleDecision::Action;
    const QDateTime current = now();
    aiusage::CycleDecision decision =
        aiusage::decideUsageCycle(snapshot.exists, snapshot.fields, profile, current);
    if (decision.action == Action::current || decision.action == Action::missingDocument) {
        // No write is needed, yet the answer goes through the event loop so that callers see the
        // same order of events in either case.
        later([snapshot, done = std::move(done)] { done(snapshot); });
        return;
    }
    std::vector<DocumentWrite> writes{guardedUpdate(snapshot, std::move(decision.update))};
    // The event goes into the same commit as the update it describes. It gets a new random ID
    // because a cycle change has no report to take one from.
    if (decision.event)
        writes.push_back(newEvent(userID, AIUsageReport::newRequestID(),
                                  aiusage::eventFields(*decision.event, decision.cycle, current)));
    QPointer<FramboltAIUsageService> self(this);
    m_documents->commit(std::move(writes), [self, userID, profile, attemptsLeft,
                                            done = std::move(done)](auto committed) {
        if (!self)
            return;
        if (!committed) {
            // Another writer changed the document after our read: read it again and decide
            // on what is stored now.
            if (committed.error().code == DocumentError::failedPrecondition && attemptsLeft > 1) {
                // This asks the server directly, because readUsageDocument could fall back to the
                // cached snapshot, whose update time may be the one just refused.
                self->m_documents->get(aiusage::usageDocumentPath(userID),
                                       [self, userID, profile, attemptsLeft, done](auto fresh) {
                                           if (!self)
                                               return;
                                           if (!fresh) {
                                               done(std::unexpected(fresh.error()));
                                               return;
                                           }
                                           self->m_lastGoodDocuments[fresh->path] = *fresh;
                                           self->ensureCycle(userID, *fresh, profile,
                                                             attemptsLeft - 1, done);
                                       });
                return;
            }
            done(std::unexpected(committed.error()));
            return;
        }
        // The commit changed the document, so the snapshot in hand no longer shows the stored
        // counters or update time. The caller needs both from a new read.
        self->readUsageDocument(userID, done);
    });
}

void FramboltAIUsageService::recordUsage(const AIUsageReport& report,
                                         const std::optional<FramboltUserProfile>& profile,
                                         Callback<void> done)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // This check comes before the ID check, so a report with 0 tokens succeeds even if its request
    // ID is malformed.
    if (report.tokenCount <= 0 || !profile || !isConfigured()) {
        later([done = std::move(done)] { done({}); });
        return;
    }
    // Both IDs become parts of a document path. A slash in the user ID would add a segment and
    // point the write at another place, and an empty one would leave a gap.
    if (!AIUsageReport::isValidRequestID(report.requestID) || report.userID.isEmpty() ||
        report.userID.contains(QLatin1Char('/'))) {
        later([done = std::move(done)] {
            done(std::unexpected(DocumentError{DocumentError::invalidArgument,
                                               QStringLiteral("Invalid AI usage report.")}));
        });
        return;
    }
    recordAttempt(report, *profile, recordAttempts, std::move(done));
}

// One full try: read the document, bring its cycle up to date, then commit counter and event.
// `afterCycle` is defined first but runs last, and it captures by value because this call has
// returned by then.
void FramboltAIUsageService::recordAttempt(const AIUsageReport& report,
                                           const FramboltUserProfile& profile, int attemptsLeft,
                                           Callback<void> done)
{
    QPointer<FramboltAIUsageService> self(this);
    auto afterCycle = [self, report, profile, attemptsLeft, done](auto fresh) {
        if (!self)
            return;
        if (!fresh) {
            done(std::unexpected(fresh.error()));
            return;
        }
        const QDateTime current = self->now();
        // Taken after the cycle check, so the totals in the event start from the counters of the
        // current cycle. A missing document counts as 0.
        const std::int64_t before = fresh->exists ? aiusage::totalTokenUsage(fresh->fields) : 0;
        const FramboltAIResetSchedule cycle = FramboltAIResetSchedule::resolve(profile, current);

        DocumentWrite counter;
        counter.path = aiusage::usageDocumentPath(report.userID);
        if (fresh->exists) {
            // The mask is set but empty, so no plain field is replaced and the increment is the
            // only change. Increments add to what is stored: on 100 tokens, reports of 30 and 50
            // arriving together give 180, whichever lands first.
            counter.updateMask = QStringList{};
            counter.increments[QStringLiteral("aiTokens.") + report.bucket] =
                dv::integer(report.tokenCount);
            counter.mustExist = true;
        } else {
            // Only while the document is still missing: two first recordings must not both
            // write the seed, or the second would overwrite the first one's tokens.
            counter.fields =
                aiusage::firstUsageDocument(report.bucket, report.tokenCount, cycle, current);
            counter.mustExist = false;
        }
        aiusage::UsageEvent event;
        event.kind = QStringLiteral("usage_increment");
        event.bucket = report.bucket;
        event.tokenCount = report.tokenCount;
        event.totalTokensBefore = before;
        // Stops at INT64_MAX instead of overflowing: with 5 left below the maximum and 10 to add,
        // the result is the maximum. The subtraction itself cannot overflow, as recordUsage lets
        // only positive counts through.
        event.totalTokensAfter =
            before > INT64_MAX - report.tokenCount ? INT64_MAX : before + report.tokenCount;
        std::vector<DocumentWrite> writes{
            std::move(counter),
            newEvent(report.userID, report.requestID, aiusage::eventFields(event, cycle, current))};

        // Counter and event must stay in one commit, since the code below takes an existing event
        // as proof that its tokens were counted.
        self->m_documents->commit(std::move(writes), [self, report, profile, attemptsLeft,
                                                      done](auto committed) {
            if (!self)
                return;
            if (committed) {
                // The observed user's summary is refreshed without waiting for the timer, and this
                // happens even while the observation is paused.
                if (self->m_observation && self->m_observation->userID == report.userID)
                    self->poll();
                done({});
                return;
            }
            const int code = committed.error().code;
            // Only these two codes can mean a repeat or a race over existence. Any other error
            // goes to the caller at once.
            if (code != DocumentError::alreadyExists && code != DocumentError::notFound) {
                done(std::unexpected(committed.error()));
                return;
            }
            // Either this report's event exists (an earlier send of it was applied and only
            // its answer got lost) or the usage document appeared or vanished since the read.
            const QString eventPath =
                aiusage::eventsCollectionPath(report.userID) + QLatin1Char('/') + report.requestID;
            const DocumentError original = committed.error();
            self->m_documents->get(
                eventPath, [self, report, profile, attemptsLeft, done, original](auto existing) {
                    if (!self)
                        return;
                    // The report was already counted by an earlier send, so the repeat is a
                    // success and must not be tried again.
                    if (existing && existing->exists) {
                        done({});
                        return;
                    }
                    if (!existing || attemptsLeft <= 1) {
                        // If the lookup itself failed, its error is reported. If it worked but the
                        // attempts are used up, the commit's error is the one that explains the
                        // failure.
                        done(std::unexpected(existing ? original : existing.error()));
                        return;
                    }
                    // Starts again from the read, because whether to increment or to create
                    // depends on whether the document exists now. The request ID stays the same,
                    // so the event still guards against counting twice.
                    self->recordAttempt(report, profile, attemptsLeft - 1, done);
                });
        });
    };
    readUsageDocument(report.userID, [self, report, profile, afterCycle](auto snapshot) {
        if (!self)
            return;
        if (!snapshot) {
            // `afterCycle` takes its argument as `auto`, so the error must be wrapped in the full
            // expected type for the checks inside it to compile.
            afterCycle(
                std::expected<DocumentSnapshot, DocumentError>(std::unexpected(snapshot.error())));
            return;
        }
        self->ensureUsageCycleIsCurrent(report.userID, *snapshot, profile, afterCycle);
    });
}

} // namespace frambolt
