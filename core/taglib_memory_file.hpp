#pragma once
// A TagLib file over bytes held in memory, for TagLib's parsers that read
// through a File (the MPEG frame header, the ID3v1 tag). Nothing is saved.
#include <memory>

#include <taglib/tbytevector.h>
#include <taglib/tbytevectorstream.h>
#include <taglib/tfile.h>

namespace renamer {

class TagLibMemoryFile : public TagLib::File {
public:
    TagLibMemoryFile() : TagLibMemoryFile(std::make_unique<TagLib::ByteVectorStream>(TagLib::ByteVector())) {}
    TagLib::Tag* tag() const override { return nullptr; }
    TagLib::AudioProperties* audioProperties() const override { return nullptr; }
    bool save() override { return false; }

    // The bytes the file reads; changed in place between reads.
    TagLib::ByteVector& bytes() { return *stream_->data(); }

private:
    explicit TagLibMemoryFile(std::unique_ptr<TagLib::ByteVectorStream> stream)
        : TagLib::File(stream.get()), stream_(std::move(stream)) {}
    std::unique_ptr<TagLib::ByteVectorStream> stream_;
};

}  // namespace renamer
