// names: looks a call up by its name!refused_QPluginLoaderInstance.cpp.o: QPluginLoader::instance(
#include <QPluginLoader>
// Qt's picture format plugins are loaded this way.
QObject* formatPlugin(const QString& path) { return QPluginLoader(path).instance(); }
