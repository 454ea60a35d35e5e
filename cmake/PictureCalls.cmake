# Every call that decodes a picture or inflates compressed bytes, and the
# libraries that make them with their headers, in one place, as nm and
# objdump show the calls demangled. Three checks read it:
#
# - cmake/CheckIncludes.cmake refuses the libraries' headers (and Qt's
#   picture readers') in every folder but picturefiles/, but for the few
#   it names for a folder that writes pictures or makes palettes with one.
# - cmake/CheckPictureReads.cmake refuses the calls in every folder but
#   picturefiles/: the program's windows and program/ hand a picture to a
#   decoder process (picturefiles/decoder/ReadPicture.h) and never decode,
#   nor inflate, a stranger's bytes themselves. Within picturefiles/ it
#   refuses a pointer to one of them (its address taken but to call it
#   there), which could carry the call out to another folder, and in every
#   folder a call looked up by its name (tqCallsByName), which no list can
#   see, but at the site it names.
# - cmake/CheckLauncherReads.cmake refuses, in what the decoders' launcher
#   links, the reads by a name and the lookups by a name everywhere but at
#   the call sites it names, and the rest outside picturefiles/ (the
#   launcher's own start and what it links of core/ and platform/ decode
#   nothing).
#
# Each call is a regular expression matched from the start of the
# demangled call, whatever comes after it (a member's arguments); "$" ends
# a C function's name. An item keeps its alternatives inside its own
# parentheses, as the checks join it to what comes before it. A library the
# program comes to link is named in tqPictureLibraries with its headers,
# and its readers are added to the groups below they belong to.

# The picture libraries the program links, and Qt's picture readers and
# writers, each "<name>: <its headers>": a regular expression matched
# against an include's path in lower case, after its start or a "/" and to
# its end, so that a folder before the name or another spelling of it
# changes nothing (<libpng16/png.h>, <QtGui/qimagereader.h>).
set(tqPictureLibraries
  "FreeImage: freeimage(plus)?\\.h"
  "DevIL: il/[^/]*"
  "giflib: gif_lib[a-z_]*\\.h"
  "libtiff: tiff[a-z]*\\.h(xx)?"
  "libpng: png(conf|libconf)?\\.h"
  "libjpeg: (jpeglib|jerror|jconfig|jmorecfg|turbojpeg)\\.h"
  "zlib: z(lib|conf)\\.h"
  "libdeflate: libdeflate\\.h"
  # Qt's classes that read or write picture files, and the module headers
  # that bring them all in; <QImage> and <QIcon> are everyone's, and their
  # reads are refused as calls.
  "Qt's picture readers and writers: (q(image(reader|writer|iohandler|ioplugin)|movie)(\\.h)?|qt(gui|widgets|printsupport)(depends)?)")

# Reads by a file's name (a picture library's loader, Qt's readers and
# rich text that loads the pictures its <img> names, a compressed file
# opened by name). The launcher opens nothing by a name: these join its
# other by-name openings.
set(tqPictureReadsByName
  # Qt: a picture, icon or movie read from a file's name.
  "Q(Image|Pixmap|Bitmap|Picture|ImageReader|Movie)::(Q[A-Za-z]*|load|setFileName)\\((QString const&|char const\\*, char const\\*)"
  "QImageReader::imageFormat\\(QString const&"
  "QIcon::(QIcon\\(QString const&|addFile\\(|fromTheme\\()"
  # Rich text loads the pictures its <img> names, from a file or a data:
  # URL, with Qt's readers.
  "QTextDocument::(setHtml|setMarkdown|loadResource)\\("
  "QTextDocumentFragment::from(Html|Markdown)\\("
  "QTextEdit::QTextEdit\\(QString const&"
  "QTextEdit::(setHtml|insertHtml|setMarkdown|setText|loadResource)\\("
  "QTextBrowser::"
  "QTextCursor::(insertHtml|insertMarkdown)\\("
  "QTextCursor::insertImage\\((QString|QTextImageFormat) const&"
  "QPlainTextEdit::appendHtml\\("
  "QGraphicsTextItem::setHtml\\("
  # The picture libraries' loaders by a name.
  "FreeImage_(Load|GetFileType|Validate|OpenMultiBitmap|JPEGTransform|JPEGCrop|JPEGTransformCombined)U?$"
  "il(Load|LoadImage|LoadPal|LoadData|DetermineType|IsValid)$"
  "iluLoadImage$"
  "ilut[A-Za-z0-9]*(Load|FromFile)"
  "TIFFOpen(W)?(Ext)?$"
  "DGifOpenFileName$"
  "png_image_begin_read_from_file$"
  # zlib's reader of a compressed file by its name.
  "gzopen(64|_w)?$")

# Decodes from bytes, a handle, a descriptor or callbacks: what a decoder
# does in picturefiles/, and nothing else does.
set(tqPictureReadsFromBytes
  # Qt: a picture decoded from bytes or a device, and the clipboard's
  # decoded picture.
  "Q(Image|Pixmap)::(loadFromData|fromData)\\("
  "Q(Image|Pixmap)::Q(Image|Pixmap)\\(char const\\* const\\*"
  "QImageReader::"
  "QMovie::"
  "QPicture::load\\("
  "QClipboard::(image|pixmap)\\("
  "QMimeData::imageData\\("
  # The picture libraries' readers.
  "FreeImage_(Load|Open|GetFileType|Validate|ReadMemory|JPEGTransform|JPEGCrop)"
  "il(Load|DetermineType|IsValid)"
  "DGif"
  "TIFF(Open|ClientOpen|FdOpen|Read)"
  "png_(read_|create_read_struct|process_data|image_begin_read_|image_finish_read)"
  "jpeg_(CreateDecompress|read_|start_decompress|mem_src|stdio_src|consume_input)")

# A picture read from a data stream is decoded as it is read; a brush, a
# cursor or a variant may carry one. CheckPictureReads.cmake judges these
# on the code that makes each call, since a variant made of a picture
# references its type's stream reader without reading anything.
set(tqPictureStreamReads
  "operator>>\\(QDataStream&, (QImage|QPixmap|QBitmap|QIcon|QBrush|QCursor|QVariant)&\\)"
  "QVariant::load\\(")

# Inflating compressed bytes: zlib's and libdeflate's one-shot and stream
# calls, FreeImage's and Qt's wrappers of zlib. A stranger's stream is
# inflated only where a decoder reads it (picturefiles/).
set(tqDecompressions
  "uncompress2?$"
  "inflate"
  "gz(dopen|read|fread|gets|getc_?|ungetc)$"
  "libdeflate_.*decompress"
  "FreeImage_ZLib(Uncompress|GUnzip)$"
  "qUncompress\\(")


# A call looked up by its name at run time (dlsym(handle, "FreeImage_Load"),
# Qt's library and plugin loaders, a walk of the loaded libraries' symbol
# tables) is made through a pointer that no list above can see. So the
# lookup itself is refused, in every folder and in the launcher, but at the
# sites the checks name: the launcher's loading of the platform reader's
# module (picturefiles/decoder/PlatformReaderModule.cpp), which looks up
# its one entry.
set(tqCallsByName
  "dlv?sym$"
  "dl_iterate_phdr$"
  "QLibrary::resolve\\("
  "QPluginLoader::(instance|staticInstances)\\(")
