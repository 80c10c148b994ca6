#include "vemo/win32/CSystem.h"

#include <mmsystem.h>

#include <cstdlib>
#include <typeinfo>
#include <vector>

#include "vemo/CArray.h"
#include "vemo/CInvalidArgError.h"
#include "vemo/CNoSuchObjectError.h"
#include "vemo/DebugOutput.h"
#include "vemo/IMutexFactory.h"
#include "vemo/IStringLocalizer.h"
#include "vemo/Mutex.h"
#include "vemo/SystemFunctions.h"
#include "vemo/win32/CFileSystem.h"

namespace vemo {
namespace win32 {

const char CSystem::kNoSuchSubSystemKey[] = "vemo.win32.CSystem.NoSuchSubSystem";
const char CSystem::kNoSuchSubSystemText[] = "No sub system of type %TYPE% was found.";
const char CSystem::kLogCategory[] = "vemo.win32.CSystem";
const char CSystem::kPassFailureText[] = "work loop: %KIND% %TYPE% failed: %ERROR%";

namespace {

const int kQueueGrowthStep = 10;
const int kNoWorkerInterval = 100;
const int kShortestInterval = 20;

// Gives the lock up for the scope of a call out of the facade and takes it again after,
// also when the call throws.
class LockReleased {
 public:
  explicit LockReleased(IMutex* lock) : m_lock(lock) { m_lock->unlock(); }
  ~LockReleased() { m_lock->lock(); }
  LockReleased(const LockReleased&) = delete;
  LockReleased& operator=(const LockReleased&) = delete;

 private:
  IMutex* m_lock;
};

// A pass runs from a timer message inside DispatchMessageW: an exception that left it
// would unwind through the system's frames and end the process. So what a worker, an
// action or an idle callback throws is logged with the kind and class of the failing
// object, and the pass goes on with the next one.
template <class Call>
void callReportingFailure(const char* kind, const std::type_info& type, Call call) {
  try {
    call();
  } catch (...) {
    reportCurrentFailure(CSystem::kLogCategory, CSystem::kPassFailureText, "%KIND%", kind, type);
  }
}

// The actions a pass runs and the place of the next one: taking an action is a step of
// the place.
struct ActionBatch {
  std::vector<P<IAction>> actions;
  size_t next = 0;
};

// The batch of actions a pass runs, marked on the thread that runs it for the time of the
// run: what an action posts on that thread joins it, and a pass nested in one of its
// actions goes on with it.
class RunningBatch {
 public:
  RunningBatch(const CSystem* system, ActionBatch& batch)
      : m_system(system), m_batch(&batch), m_outer(s_innermost) {
    s_innermost = this;
  }
  ~RunningBatch() { s_innermost = m_outer; }
  RunningBatch(const RunningBatch&) = delete;
  RunningBatch& operator=(const RunningBatch&) = delete;

  // The batch the facade runs on the calling thread; null when it runs none there.
  static ActionBatch* of(const CSystem* system) {
    for (const RunningBatch* run = s_innermost; run; run = run->m_outer) {
      if (run->m_system == system) return run->m_batch;
    }
    return nullptr;
  }

 private:
  const CSystem* m_system;
  ActionBatch* m_batch;
  const RunningBatch* m_outer;
  static thread_local const RunningBatch* s_innermost;
};

thread_local const RunningBatch* RunningBatch::s_innermost = nullptr;

// Runs the batch on from its place, without the facade's lock.
int runBatch(ActionBatch& batch, IMutex* lock) {
  // Only this thread reads the batch or adds to it, so taking an action needs no lock.
  LockReleased released(lock);
  int count = 0;
  while (batch.next < batch.actions.size()) {
    P<IAction> action = std::move(batch.actions[batch.next++]);
    callReportingFailure("action", typeid(*action), [&action] { action->execute(); });
    ++count;
  }
  // The places run are dropped: a modal loop in an action may fill the batch for long.
  batch.actions.clear();
  batch.next = 0;
  return count;
}

}  // namespace

CSystem::CSystem() : m_subSystems(make<CPartitionedBucket>()), m_tempFiles(kQueueGrowthStep) {
  m_pathes = getPathes();
  // Critical errors and missing media fail the call instead of asking the user.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  m_fileSystem = make<CFileSystem>();
  createMutex(m_lock);
  m_lineSeparator = String("\r\n");
  m_quitRequested.exchange(false);
  m_userNameEx = findUserNameExFunction();
  MutexLock lock(m_lock.get());
  createWindows();
  srand(timeGetTime());
  m_applicationURI = pathToURI(getApplicationPath());
}

CSystem::~CSystem() {
  {
    MutexLock lock(m_lock.get());
    destroyWindows();
    while (getWorkerCount() > 0) {
      P<IWorker> worker = getWorker(0);
      // An entry that is no worker cannot be removed by identity; the worker-manager
      // part drops what is left.
      if (!worker) break;
      CWorkerManager::removeWorker(worker.get());
    }
  }
  m_fileSystem = nullptr;
  freeIdleCallbacks();
  m_applicationURI = nullptr;
  m_tempFiles = nullptr;
  m_subSystems = nullptr;
  // The listener and handler lists release their held entries with the members.
}

P<ISystem>* createSystem(P<ISystem>* out) {
  *out = make<CSystem>();
  return out;
}

int CSystem::timerIntervalFor(int commonInterval) {
  if (commonInterval == 0) return kNoWorkerInterval;
  if (commonInterval < kShortestInterval) return kShortestInterval;
  return commonInterval;
}

void CSystem::createWindows() {
  m_messageWindow = make<CMessageWindow>(nullptr);
  m_timer = make<CWindowTimer>(m_messageWindow->getWindowHandle(), 0);
  m_timer->addTimerListener(this);
  m_timer->setInterval(timerIntervalFor(CWorkerManager::getInterval()));
  m_timer->start();
}

void CSystem::destroyWindows() {
  if (m_timer) {
    m_timer->stop();
    m_timer->removeTimerListener(this);
    m_timer = nullptr;
  }
  m_messageWindow = nullptr;
}

void CSystem::freeIdleCallbacks() {
  while (m_idleCallbacks) {
    IdleCallback* node = m_idleCallbacks;
    m_idleCallbacks = node->next;
    if (node->held && node->object) node->object->release();
    delete node;
  }
}

// --- The facade as worker and worker manager ---

void CSystem::work() {
  MutexLock lock(m_lock.get());
  runWorkers();
  int handled = 0;
  {
    LockReleased released(m_lock.get());
    while (pumpPendingMessage()) ++handled;
  }
  handled += runActions();
  if (handled > 0) callIdleCallbacks();
}

void CSystem::runWorkers() {
  // Workers may add or remove themselves or others while they work; the walk is read
  // under the lock, each call made without it.
  workers().forEachFromLast([this](IWorker* worker) {
    LockReleased released(m_lock.get());
    callReportingFailure("worker", typeid(*worker), [worker] { worker->work(); });
  });
}

int CSystem::runActions() {
  ActionBatch* outer = RunningBatch::of(this);
  if (!outer) {
    if (m_actions.isEmpty()) return 0;
    // The pass runs what is queued now; what other threads post meanwhile waits for the
    // next pass, so a thread posting without pause cannot keep one pass running for ever.
    ActionBatch batch;
    batch.actions = m_actions.takeAll();
    RunningBatch running(this, batch);
    return runBatch(batch, m_lock.get());
  }
  // A pass nested in an action runs the rest of the outer pass's batch first and then
  // what was queued since, so that actions keep their order of posting and an action that
  // waits in nested passes for one queued behind it sees that one run.
  std::vector<P<IAction>> queued = m_actions.takeAll();
  outer->actions.reserve(outer->actions.size() + queued.size());
  for (P<IAction>& action : queued) outer->actions.push_back(std::move(action));
  return runBatch(*outer, m_lock.get());
}

void CSystem::callIdleCallbacks() {
  IdleCallback* node = m_idleCallbacks;
  while (node) {
    // The next node is read first: a callback may free its own node.
    IdleCallback* next = node->next;
    const std::type_info& type = node->object ? typeid(*node->object) : typeid(IdleCallback);
    callReportingFailure("idle callback", type, [node] { node->function(node->context); });
    node = next;
  }
}

int CSystem::getInterval() {
  MutexLock lock(m_lock.get());
  return CWorkerManager::getInterval();
}

void CSystem::addedTo(IWorkerManager* manager) {
  MutexLock lock(m_lock.get());
  CWorkerManager::addedTo(manager);
}

bool CSystem::removedFrom(IWorkerManager* manager) {
  MutexLock lock(m_lock.get());
  return CWorkerManager::removedFrom(manager);
}

void CSystem::addWorker(IWorker* worker) {
  MutexLock lock(m_lock.get());
  CWorkerManager::addWorker(worker);
}

void CSystem::addHeldWorker(IWorker* worker) {
  MutexLock lock(m_lock.get());
  CWorkerManager::addHeldWorker(worker);
}

void CSystem::removeWorker(IWorker* worker) {
  MutexLock lock(m_lock.get());
  CWorkerManager::removeWorker(worker);
}

void CSystem::workerChanged(IWorker* worker) {
  MutexLock lock(m_lock.get());
  CWorkerManager::workerChanged(worker);
  if (m_timer) m_timer->setInterval(timerIntervalFor(CWorkerManager::getInterval()));
}

void CSystem::onTimer(CWindowTimer*) { work(); }

int CSystem::getTimerInterval() {
  MutexLock lock(m_lock.get());
  return m_timer ? m_timer->getInterval() : 0;
}

// --- The message pump ---

bool CSystem::offerMessage(MSG& message) {
  // The list is read under the lock, each handler called without it, as the workers are.
  MutexLock lock(m_lock.get());
  return m_messageHandlers.findFromLast([this, &message](IWin32SystemMessageHandler* handler) {
    LockReleased released(m_lock.get());
    return handler->handleMessage(message);
  });
}

void CSystem::addMessageHandler(IWin32SystemMessageHandler* handler) {
  requireObject(handler, "handler", "addMessageHandler");
  MutexLock lock(m_lock.get());
  m_messageHandlers.add(handler);
}

bool CSystem::removeMessageHandler(IWin32SystemMessageHandler* handler) {
  MutexLock lock(m_lock.get());
  return m_messageHandlers.remove(handler);
}

void CSystem::handleTakenMessage(MSG& message) {
  TranslateMessage(&message);
  DispatchMessageW(&message);
}

void CSystem::pumpNextMessage() {
  MSG message;
  const BOOL result = GetMessageW(&message, nullptr, 0, 0);
  if (result == -1) return;
  const bool consumed = offerMessage(message);
  if (!consumed) handleTakenMessage(message);
  if (result == 0 && !consumed) requestQuit();
}

bool CSystem::pumpPendingMessage() {
  MSG message;
  if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) return false;
  if (message.message == WM_QUIT) requestQuit();
  if (!offerMessage(message)) handleTakenMessage(message);
  return true;
}

// --- Work-loop operations ---

bool CSystem::hasIdleWork() { return m_idleCallbacks || m_workLoopListeners.count() > 0; }

void CSystem::callWorkLoopListeners() {
  m_workLoopListeners.forEachFromFirst([this](IWorkLoopListener* listener) {
    LockReleased released(m_lock.get());
    listener->onIdle();
  });
}

void CSystem::runWorkLoop() {
  MutexLock lock(m_lock.get());
  while (!m_quitRequested.load()) {
    const bool idleWork = hasIdleWork();
    LockReleased released(m_lock.get());
    if (!idleWork) {
      pumpNextMessage();
      continue;
    }
    if (pumpPendingMessage()) continue;
    {
      MutexLock idleLock(m_lock.get());
      callIdleCallbacks();
      callWorkLoopListeners();
    }
    pumpNextMessage();
  }
}

void CSystem::processNextMessage() {
  // No lock while the thread waits: a quit requested from another thread takes the
  // lock to post its wake-up message.
  pumpNextMessage();
}

bool CSystem::processPendingMessage() {
  // No lock around the message either: its handlers and the pass a timer message runs
  // take and give it up themselves, and a lock held here would stay held through them.
  return pumpPendingMessage();
}

void CSystem::postAction(IAction* action) {
  requireObject(action, "action", "postAction");
  // An action posted by one that runs joins the running pass; any other waits for the
  // next one. No lock: the running batch is the posting thread's own.
  if (ActionBatch* batch = RunningBatch::of(this)) {
    batch->actions.push_back(P<IAction>(action));
  } else {
    m_actions.post(action);
  }
}

void CSystem::requestQuit() {
  MutexLock lock(m_lock.get());
  m_quitRequested.exchange(true);
  if (m_messageWindow) m_messageWindow->postMessage(kWakeUpMessage, 0, 0);
}

bool CSystem::isQuitRequested() {
  MutexLock lock(m_lock.get());
  return m_quitRequested.load();
}

void CSystem::setUseMessageWindow(bool use) {
  MutexLock lock(m_lock.get());
  destroyWindows();
  if (use) createWindows();
}

void CSystem::addWorkLoopListener(IWorkLoopListener* listener) {
  requireObject(listener, "listener", "addWorkLoopListener");
  MutexLock lock(m_lock.get());
  m_workLoopListeners.add(listener);
}

void CSystem::addHeldWorkLoopListener(IWorkLoopListener* listener) {
  requireObject(listener, "listener", "addHeldWorkLoopListener");
  MutexLock lock(m_lock.get());
  m_workLoopListeners.addHeld(listener);
}

bool CSystem::removeWorkLoopListener(IWorkLoopListener* listener) {
  MutexLock lock(m_lock.get());
  return m_workLoopListeners.remove(listener);
}

IdleCallbackList* CSystem::getIdleCallbacks() { return &m_idleCallbacks; }

// --- Sub-systems and the user value ---

void CSystem::registerSubSystem(const String& type, IBase* object) {
  requireObject(object, "object", "registerSubSystem");
  MutexLock lock(m_lock.get());
  m_subSystems->add(type, object);
}

bool CSystem::unregisterSubSystem(const String& type, IBase* object) {
  MutexLock lock(m_lock.get());
  return m_subSystems->remove(type, object);
}

P<IBase> CSystem::firstSubSystem(const String& type) {
  MutexLock lock(m_lock.get());
  P<IEnum> objects;
  m_subSystems->getEnum(type, objects);
  P<IBase> first;
  if (objects && objects->hasNext()) objects->next(first);
  return first;
}

P<IBase> CSystem::getSubSystem(const String& type) {
  P<IBase> object = firstSubSystem(type);
  if (!object) {
    throw CNoSuchObjectError(localize(String(kNoSuchSubSystemKey), String(kNoSuchSubSystemText))
                                 .replace(String("%TYPE%"), type));
  }
  return object;
}

P<IBase> CSystem::findSubSystem(const String& type) { return firstSubSystem(type); }

P<IEnum> CSystem::getSubSystems(const String& type) {
  MutexLock lock(m_lock.get());
  P<IEnum> objects;
  m_subSystems->getEnum(type, objects);
  return objects;
}

void CSystem::setIntValue(int value) {
  MutexLock lock(m_lock.get());
  m_intValue = value;
}

int CSystem::getIntValue() {
  MutexLock lock(m_lock.get());
  return m_intValue;
}

String CSystem::getLineSeparator() { return m_lineSeparator; }

}  // namespace win32
}  // namespace vemo
