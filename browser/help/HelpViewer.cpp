/*
 * Shows the manual from a Qt Help collection in one program-wide window. WritableCollection may
 * point the engine at a cached copy of the collection before QHelpEngine opens it. The constructor
 * then wires the engine's contents, index and search widgets to one CHelpBrowser, which reads
 * qthelp URLs from the engine instead of the disk. Pages are addressed as qthelp URLs under
 * kNamespace and kVirtualFolder; HasPage checks a page and its anchor for ResolveHelpTopic before
 * ShowPage opens it. The single viewer is held in a QPointer: it is created on the first request,
 * hidden rather than deleted when closed, and deleted by CloseProgramHelpViewer.
 */
#include "browser/help/HelpViewer.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHelpContentModel>
#include <QHelpContentWidget>
#include <QHelpEngine>
#include <QHelpIndexWidget>
#include <QHelpLink>
#include <QHelpSearchEngine>
#include <QHelpSearchQueryWidget>
#include <QHelpSearchResultWidget>
#include <QPointer>
#include <QSplitter>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTextBrowser>
#include <QToolBar>
#include <QVBoxLayout>

#include "browser/help/HelpTopics.h"
#include "browser/ui/WindowPlacement.h"
#include "tape/doc/MessageSink.h"

namespace {

// The namespace and the virtual folder form the host and the first path segment of every page's
// qthelp URL; the namespace must also be registered in the collection for the viewer to count as
// open.
constexpr const char* kNamespace = "org.example.ordavis64";
constexpr const char* kVirtualFolder = "manual";
// The documentation file beside the collection, which is mirrored into the cache together with it.
constexpr const char* kDocumentationName = "Ordavis.qch";

// Reads the manual's pages out of the collection rather than from disk.
class CHelpBrowser final : public QTextBrowser {
public:
    CHelpBrowser(QHelpEngine* engine, QWidget* parent) : QTextBrowser(parent), m_pEngine(engine) {}

    QVariant loadResource(int type, const QUrl& name) override
    {
        // Only qthelp URLs are read from the engine. Any other scheme goes to the default
        // QTextBrowser loader.
        if (name.scheme() == QLatin1String("qthelp"))
            return m_pEngine->fileData(name);
        return QTextBrowser::loadResource(type, name);
    }

private:
    QHelpEngine* m_pEngine;
};

// The search index is written beside the collection: an installed, read-only
// collection is used from a copy in the user's cache.
QString WritableCollection(const QString& path)
{
    const QFileInfo info(path);
    // A collection whose folder can be written is used where it is.
    if (QFileInfo(info.absolutePath()).isWritable())
        return path;
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/help");
    // If the cache folder cannot be made, or a copy below fails, the original path is used.
    if (!QDir().mkpath(cache))
        return path;
    for (const QString& name : {info.fileName(), QString::fromLatin1(kDocumentationName)}) {
        const QString from = info.absolutePath() + QLatin1Char('/') + name;
        const QString to = cache + QLatin1Char('/') + name;
        // A file is copied again only when its modification time or size differs from the
        // source's. Setting the copy's time to the source's afterwards makes the next run find
        // them equal and skip the copy.
        if (QFileInfo(to).lastModified() != QFileInfo(from).lastModified() || QFileInfo(to).size() != QFileInfo(from).size()) {
            // QFile::copy does not overwrite an existing target, so the stale copy is removed
            // first.
            QFile::remove(to);
            if (!QFile::copy(from, to))
                return path;
            // The copy gets owner read and write permissions, whatever the source's permissions
            // were.
            QFile(to).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
            QFile(to).setFileTime(QFileInfo(from).lastModified(), QFileDevice::FileModificationTime);
        }
    }
    // The cached collection's path; the documentation file sits beside it under its own name.
    return cache + QLatin1Char('/') + info.fileName();
}

}  // namespace

QString HelpCollectionPath()
{
    const QString dir = QCoreApplication::applicationDirPath();
    // The candidates are tried in order: beside the executable, then ../share/ordavis64 relative
    // to it. The first that exists is returned in canonical form, with symbolic links and ".."
    // resolved.
    for (const QString& candidate : {dir + QLatin1Char('/') + QLatin1String(CHelpViewer::kCollectionName),
                                     dir + QStringLiteral("/../share/ordavis64/") +
                                         QLatin1String(CHelpViewer::kCollectionName)}) {
        if (QFileInfo::exists(candidate))
            return QFileInfo(candidate).canonicalFilePath();
    }
    return QString();
}

CHelpViewer::CHelpViewer(const QString& collectionPath, QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Ordavis Help"));
    // The engine is a child of the window and is deleted with it.
    m_pEngine = new QHelpEngine(WritableCollection(collectionPath), this);
    // The viewer counts as open only when a path was given, the engine set up its data and the
    // manual's namespace is registered. An empty path still builds the window, but IsOpen stays
    // false.
    m_bOpen = !collectionPath.isEmpty() && m_pEngine->setupData() &&
              m_pEngine->registeredDocumentations().contains(QLatin1String(kNamespace));

    m_pBrowser = new CHelpBrowser(m_pEngine, this);
    auto* tabs = new QTabWidget(this);
    tabs->addTab(m_pEngine->contentWidget(), QStringLiteral("Contents"));
    tabs->addTab(m_pEngine->indexWidget(), QStringLiteral("Index"));
    auto* search = new QWidget(this);
    auto* searchLayout = new QVBoxLayout(search);
    searchLayout->addWidget(m_pEngine->searchEngine()->queryWidget());
    searchLayout->addWidget(m_pEngine->searchEngine()->resultWidget(), 1);
    tabs->addTab(search, QStringLiteral("Search"));

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(tabs);
    splitter->addWidget(m_pBrowser);
    // The browser takes all the extra width, so widening the window widens the page rather than
    // the tabs.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({220, 600});
    setCentralWidget(splitter);

    QToolBar* bar = addToolBar(QStringLiteral("Navigation"));
    bar->setObjectName(QStringLiteral("HelpNavigation"));
    bar->addAction(QStringLiteral("Back"), m_pBrowser, &QTextBrowser::backward);
    bar->addAction(QStringLiteral("Forward"), m_pBrowser, &QTextBrowser::forward);
    bar->addAction(QStringLiteral("Contents"), this, [this] { ShowPage(kHelpContentsPage); });

    // The contents open one level deep once the engine has read them.
    QHelpContentWidget* contents = m_pEngine->contentWidget();
    // Expanding waits for contentsCreated, because the contents tree has no items before the
    // engine has read them.
    connect(m_pEngine->contentModel(), &QHelpContentModel::contentsCreated, contents,
            [contents] { contents->expandToDepth(0); });
    auto open = [this](const QUrl& url) { m_pBrowser->setSource(url); };
    connect(m_pEngine->contentWidget(), &QHelpContentWidget::linkActivated, this, open);
    connect(m_pEngine->indexWidget(), &QHelpIndexWidget::documentActivated, this,
            [open](const QHelpLink& link) { open(link.url); });
    // When an index entry leads to several documents, the first is opened without asking.
    connect(m_pEngine->indexWidget(), &QHelpIndexWidget::documentsActivated, this,
            [open](const QList<QHelpLink>& links) {
                if (!links.isEmpty())
                    open(links.front().url);
            });
    QHelpSearchEngine* searchEngine = m_pEngine->searchEngine();
    connect(searchEngine->queryWidget(), &QHelpSearchQueryWidget::search, this,
            [searchEngine] { searchEngine->search(searchEngine->queryWidget()->searchInput()); });
    connect(searchEngine->resultWidget(), &QHelpSearchResultWidget::requestShowLink, this, open);
    // The search index is rebuilt each time a viewer is built over a collection that opened.
    if (m_bOpen)
        searchEngine->reindexDocumentation();
    resize(860, 600);
    // A saved placement, if there is one, overrides the 860 by 600 default size.
    CWindowPlacement().Restore(QString::fromLatin1(kPlacementName), this);
}

CHelpViewer::~CHelpViewer() = default;

QUrl CHelpViewer::PageUrl(const std::string& page) const
{
    return QUrl(QStringLiteral("qthelp://%1/%2/%3")
                    .arg(QLatin1String(kNamespace), QLatin1String(kVirtualFolder), QString::fromStdString(page)));
}

bool CHelpViewer::HasPage(const std::string& page) const
{
    if (!m_bOpen)
        return false;
    const QUrl url = PageUrl(page);
    QUrl file = url;
    // The engine is asked for the file without its fragment. An anchor then counts only if the
    // page's bytes literally contain name="anchor", so an anchor marked only with id= is not
    // found.
    file.setFragment(QString());
    const QByteArray data = m_pEngine->fileData(file);
    if (data.isEmpty())
        return false;
    return !url.hasFragment() || data.contains(("name=\"" + url.fragment() + "\"").toUtf8());
}

void CHelpViewer::ShowPage(const std::string& page)
{
    m_pBrowser->setSource(PageUrl(page));
    // A help window the user minimised comes back for the new topic.
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    // Showing, raising and activating together bring an already open help window in front of the
    // main window.
    show();
    raise();
    activateWindow();
}

QUrl CHelpViewer::CurrentUrl() const
{
    return m_pBrowser->source();
}

void CHelpViewer::closeEvent(QCloseEvent* event)
{
    // The placement is saved on every close. Because the window is only hidden, a later request
    // brings it back where the user left it.
    CWindowPlacement().Save(QString::fromLatin1(kPlacementName), this);
    QMainWindow::closeEvent(event);
}

namespace {
QPointer<CHelpViewer> s_programViewer;
}  // namespace

// QPointer gives null once the window is gone, so this does nothing when no viewer was opened or
// it has already been deleted.
void CloseProgramHelpViewer() { delete s_programViewer.data(); }

CHelpViewer* ProgramHelpViewer(CMessageSink& sink)
{
    QPointer<CHelpViewer>& viewer = s_programViewer;
    // QPointer reverts to null if the viewer has been deleted, so a later request builds a new
    // one.
    if (viewer == nullptr) {
        auto* created = new CHelpViewer(HelpCollectionPath());
        // Closing only hides the window, so the same viewer, with its browsing history, serves the
        // next request.
        created->setAttribute(Qt::WA_DeleteOnClose, false);
        // The program ends with its main window, help window open or not.
        created->setAttribute(Qt::WA_QuitOnClose, false);
        // A viewer that could not open the manual is not kept, so each later request tries again
        // and warns again.
        if (!created->IsOpen()) {
            delete created;
            sink.ShowMessage(EMessageIcon::Warning, kApplicationCaption, kHelpFailedText);
            return nullptr;
        }
        viewer = created;
    }
    return viewer;
}

std::string ShowHelpTopic(std::uint32_t windowHelpId, std::uint32_t id, CMessageSink& sink)
{
    CHelpViewer* viewer = ProgramHelpViewer(sink);
    if (viewer == nullptr)
        return std::string();
    const std::string page =
        ResolveHelpTopic(windowHelpId, id, [viewer](const std::string& p) { return viewer->HasPage(p); });
    viewer->ShowPage(page);
    return page;
}

std::string ShowHelpContents(CMessageSink& sink)
{
    CHelpViewer* viewer = ProgramHelpViewer(sink);
    if (viewer == nullptr)
        return std::string();
    // The contents page is shown without checking HasPage.
    viewer->ShowPage(kHelpContentsPage);
    return kHelpContentsPage;
}
