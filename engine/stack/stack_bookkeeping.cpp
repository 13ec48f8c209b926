// A stack's bookkeeping of what it owns: the audio and video clips with their ids and
// messages, the controls list, and the link colours its text shows.
#include "engine/stack/stack_object.h"

QdLinkAttributes gDefaultLinkAttributes;

namespace {

QdExecStatus AddClip(QdStack *stack, QdObject **list, QdObject *clip, const char *message) {
  clip->appendTo(reinterpret_cast<QdListNode **>(list));
  clip->id = stack->allocateObjectId();
  clip->parent = stack;
  return clip->message(QdNAME(message), nullptr);
}

QdObject *RemoveClip(QdObject **list, QdObject *clip, const char *message) {
  QdObjectHandle handle(clip);
  clip->message(QdNAME(message), nullptr);
  if (!handle.isValid()) return nullptr;
  return static_cast<QdObject *>(clip->removeFrom(reinterpret_cast<QdListNode **>(list)));
}

}  // namespace

QdExecStatus QdStack::addAudioClip(QdObject *clip) {
  return AddClip(this, &audioClips, clip, "newAudioclip");
}

QdExecStatus QdStack::addVideoClip(QdObject *clip) {
  return AddClip(this, &videoClips, clip, "newVideoclip");
}

QdObject *QdStack::removeAudioClip(QdObject *clip) {
  return RemoveClip(&audioClips, clip, "deleteAudioclip");
}

QdObject *QdStack::removeVideoClip(QdObject *clip) {
  return RemoveClip(&videoClips, clip, "deleteVideoclip");
}

void QdStack::removeControl(QdObject *control) {
  control->removeFrom(reinterpret_cast<QdListNode **>(&controls));
  // What leaves the list leaves the cache too, so that a look-up here cannot answer a control
  // that now lives elsewhere; a group takes the children a deep look-up entered with it.
  if (objectIdCache != nullptr)
    QdObjectForEachInTree(control, [this](QdObject *object) { uncacheObject(object); });
}

const QdLinkAttributes *QdStack::getLinkAttributes() const {
  return linkAttributes != nullptr ? linkAttributes : &gDefaultLinkAttributes;
}
